// The setup tool's view of this machine's sound outputs.
#include "tools/setup/SetupModel.h"

#include "platform/asio/Asio.h"
#include "platform/audio/AudioOut.h"

#include <cstring>

namespace setup {

namespace {

// Holds no state: each call asks the platform layer again, so an index is only good for the list
// as it is at that moment.
class SystemDevices final : public SetupDevices {
public:
    std::vector<std::string> OutputNames() override {
        std::vector<std::string> names;
        const int count = plat::AudioOutputCount();
        for (int i = 0; i < count; ++i) names.push_back(plat::AudioOutputName(i));
        return names;
    }

    std::vector<std::string> JackDriverNames() override {
        // Zeroed fixed-size slots; strnlen below stops at kNameSize, so a name that fills its slot
        // without a terminator is not read past its end.
        char names[plat::AsioDriverList::kMaxDrivers][plat::AsioDriverList::kNameSize] = {};
        const int count = plat::AsioDriverList::GetNames(names, plat::AsioDriverList::kMaxDrivers);
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.emplace_back(names[i], strnlen(names[i], plat::AsioDriverList::kNameSize));
        return out;
    }

    // Reads the driver list again to turn the index into a name. The driver is loaded just for
    // this call and removed whether or not the panel opened.
    bool OpenControlPanel(int index) override {
        const std::vector<std::string> names = JackDriverNames();
        if (index < 0 || index >= int(names.size())) return false;
        plat::AsioHost host;
        if (!host.LoadDriver(names[size_t(index)].c_str())) return false;
        const bool opened = host.ControlPanel() == plat::AsioResult::Ok;
        host.RemoveCurrentDriver();
        return opened;
    }
};

}  // namespace

std::unique_ptr<SetupDevices> CreateSystemDevices() { return std::make_unique<SystemDevices>(); }

}  // namespace setup
