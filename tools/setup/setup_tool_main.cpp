// SetupTool [--script <actions>]: edits Orvel.cfg and Keyb.cfg of the current folder.
#include "tools/setup/SetupModel.h"
#include "tools/setup/SetupView.h"

int main(int argc, char** argv) {
    std::unique_ptr<setup::SetupDevices> devices = setup::CreateSystemDevices();
    setup::SetupModel model(*devices, ".");
    model.Load();
    setup::SetupView view(model);
    return view.Run(argc, argv);
}
