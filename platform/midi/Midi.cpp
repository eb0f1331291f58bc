#include "platform/midi/Midi.h"

#include <rtmidi/RtMidi.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/InsideHost.h"
#include "platform/jack/Jack.h"
#include "platform/midi/MidiJack.h"

namespace plat {

int MidiShortMessageLength(uint8_t status) {
    if (status < 0x80) return 0;
    if (status < 0xC0) return 3;  // note off/on, key pressure, controller
    if (status < 0xE0) return 2;  // program change, channel pressure
    if (status < 0xF0) return 3;  // pitch bend
    switch (status) {
    case 0xF0:
    case 0xF7:
        return 0;  // sysex
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}

uint32_t PackMidiMessage(const uint8_t* bytes, size_t size) {
    if (!bytes || size == 0) return 0;
    int len = MidiShortMessageLength(bytes[0]);
    if (len == 0 || size != size_t(len)) return 0;
    uint32_t packed = bytes[0];
    for (int i = 1; i < len; ++i) {
        if (bytes[i] & 0x80) return 0;
        packed |= uint32_t(bytes[i]) << (8 * i);
    }
    return packed;
}

namespace {

enum class Api { None, Alsa, Jack };

bool AlsaSequencerUsable() { return access("/dev/snd/seq", R_OK | W_OK) == 0; }

Api ChooseApi() {
    // Inside a host a JACK MIDI port would be a JACK client of our own.
    if (IsInsideHost()) {
        const char* e = std::getenv("RIV_MIDI_API");
        const bool allowed = !e || !*e || strcasecmp(e, "alsa") == 0;
        return allowed && AlsaSequencerUsable() ? Api::Alsa : Api::None;
    }
    if (const char* e = std::getenv("RIV_MIDI_API"); e && *e) {
        if (strcasecmp(e, "alsa") == 0) return Api::Alsa;
        if (strcasecmp(e, "jack") == 0) {
            QuietJackMessages();
            return Api::Jack;
        }
        return Api::None;
    }
    if (AlsaSequencerUsable()) return Api::Alsa;
    if (JackServerAvailable()) return Api::Jack;
    return Api::None;
}

// Errors of one RtMidi object (the ALSA sequencer) land here instead of being
// thrown or printed.
struct ErrorState {
    bool failed = false;
};

void OnRtError(RtMidiError::Type type, const std::string&, void* user) {
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
    static_cast<ErrorState*>(user)->failed = true;
}

template <class T>
std::unique_ptr<T> MakeAlsa(const char* client, ErrorState* errors) {
    try {
        auto rt = std::make_unique<T>(RtMidi::LINUX_ALSA, client);
        rt->setErrorCallback(OnRtError, errors);
        return rt;
    } catch (...) {
        return nullptr;
    }
}

std::vector<std::string> AlsaPortNames(RtMidi& rt) {
    std::vector<std::string> names;
    try {
        const unsigned n = rt.getPortCount();
        for (unsigned i = 0; i < n; ++i) names.push_back(rt.getPortName(i));
    } catch (...) {
        names.clear();
    }
    return names;
}

// The sources (ports that send) or the destinations of the MIDI system, as
// a client named client lists them.
std::vector<std::string> SystemPorts(Api api, const char* client, bool sources) {
    if (api == Api::Jack) return JackMidiPortNames(client, sources);
    if (api == Api::None) return {};
    ErrorState errors;
    if (sources) {
        std::unique_ptr<RtMidiIn> rt = MakeAlsa<RtMidiIn>(client, &errors);
        return rt ? AlsaPortNames(*rt) : std::vector<std::string>();
    }
    std::unique_ptr<RtMidiOut> rt = MakeAlsa<RtMidiOut>(client, &errors);
    return rt ? AlsaPortNames(*rt) : std::vector<std::string>();
}

constexpr const char* kInClient = "Rivuved MIDI In";
constexpr const char* kOutClient = "Rivuved MIDI Out";
constexpr const char* kInPort = "Rivuved In";    // the port MidiIn::Open makes
constexpr const char* kOutPort = "Rivuved Out";  // the port MidiOut::Open makes

// A port MidiOut::Open made, in this program or another copy of it. Sources are
// named "client:port" (JACK, which numbers a second client of a name "-01"
// on) or "client:port client:port-number" (ALSA).
bool IsOurOutputPort(const std::string& source) {
    if (source.rfind(kOutClient, 0) != 0) return false;
    const size_t colon = source.find(':', std::strlen(kOutClient));
    if (colon == std::string::npos) return false;
    const std::string port = source.substr(colon + 1);
    return port == kOutPort || port.rfind(std::string(kOutPort) + " ", 0) == 0;
}

// The sources an input lists, as indices into the system's list: every one
// but our own outputs, so notes sent out never come back in.
std::vector<size_t> InputSources(const std::vector<std::string>& system) {
    std::vector<size_t> sources;
    for (size_t i = 0; i < system.size(); ++i)
        if (!IsOurOutputPort(system[i])) sources.push_back(i);
    return sources;
}

}  // namespace

// ---- input

struct MidiIn::Impl {
    ErrorState errors;
    std::unique_ptr<RtMidiIn> alsa;
    std::unique_ptr<JackMidiPort> jack;
    MidiInCallback callback = nullptr;
    void* user = nullptr;

    static void OnBytes(const uint8_t* bytes, size_t size, void* self) {
        Impl* impl = static_cast<Impl*>(self);
        uint32_t packed = PackMidiMessage(bytes, size);
        if (packed) impl->callback(packed, impl->user);
    }
    static void OnMessage(double, std::vector<unsigned char>* message, void* self) {
        if (message) OnBytes(message->data(), message->size(), self);
    }

    // The port of the system's list at index (of the sources an input lists)
    // or, with index < 0, a virtual port called name; the name of the source
    // opened in opened.
    bool OpenPort(int index, const char* name, std::string* opened) {
        const Api api = ChooseApi();
        if (api == Api::Jack) {
            std::string peer;
            if (index >= 0) {
                const std::vector<std::string> system = JackMidiPortNames(kInClient, true);
                const std::vector<size_t> sources = InputSources(system);
                if (size_t(index) >= sources.size()) return false;
                peer = system[sources[size_t(index)]];
            }
            jack = JackMidiPort::Open(kInClient, index >= 0 ? kInPort : name, peer, &Impl::OnBytes, this);
            if (jack) *opened = index >= 0 ? peer : name;
            return jack != nullptr;
        }
        if (api != Api::Alsa) return false;
        errors.failed = false;
        alsa = MakeAlsa<RtMidiIn>(kInClient, &errors);
        if (!alsa) return false;
        try {
            alsa->ignoreTypes(true, false, false);  // sysex off; clock and sensing come as short messages
            alsa->setCallback(&Impl::OnMessage, this);
            std::string source = name ? name : "";
            if (index >= 0) {
                const std::vector<std::string> system = AlsaPortNames(*alsa);
                const std::vector<size_t> sources = InputSources(system);
                if (size_t(index) < sources.size()) {
                    source = system[sources[size_t(index)]];
                    alsa->openPort(unsigned(sources[size_t(index)]), kInPort);
                }
            } else {
                alsa->openVirtualPort(name);
            }
            if ((index < 0 || alsa->isPortOpen()) && !errors.failed) {
                *opened = source;
                return true;
            }
        } catch (...) {
        }
        alsa.reset();
        return false;
    }
};

MidiIn::MidiIn() : m_impl(std::make_unique<Impl>()) {}
MidiIn::~MidiIn() { Close(); }

int MidiIn::PortCount() { return int(InputSources(SystemPorts(ChooseApi(), kInClient, true)).size()); }

std::string MidiIn::PortName(int index) {
    if (index < 0) return std::string();
    const std::vector<std::string> system = SystemPorts(ChooseApi(), kInClient, true);
    const std::vector<size_t> sources = InputSources(system);
    return size_t(index) < sources.size() ? system[sources[size_t(index)]] : std::string();
}

bool MidiIn::Open(int index, MidiInCallback callback, void* user) {
    Close();
    if (index < 0 || !callback) return false;
    m_impl->callback = callback;
    m_impl->user = user;
    return m_impl->OpenPort(index, nullptr, &m_name);
}

bool MidiIn::OpenVirtual(const char* name, MidiInCallback callback, void* user) {
    Close();
    if (!name || !*name || !callback) return false;
    m_impl->callback = callback;
    m_impl->user = user;
    return m_impl->OpenPort(-1, name, &m_name);
}

void MidiIn::Close() {
    try {
        m_impl->alsa.reset();  // closes the port and joins the system's thread
    } catch (...) {
    }
    m_impl->jack.reset();
    m_name.clear();
}

bool MidiIn::IsOpen() const { return m_impl->alsa || m_impl->jack; }

// ---- output

struct MidiOut::Impl {
    ErrorState errors;
    std::unique_ptr<RtMidiOut> alsa;
    std::unique_ptr<JackMidiPort> jack;

    // As MidiIn::Impl::OpenPort, for the system's destinations.
    bool OpenPort(int index, const char* name, std::string* opened) {
        const Api api = ChooseApi();
        if (api == Api::Jack) {
            std::string peer;
            if (index >= 0) {
                const std::vector<std::string> system = JackMidiPortNames(kOutClient, false);
                if (size_t(index) >= system.size()) return false;
                peer = system[size_t(index)];
            }
            jack = JackMidiPort::Open(kOutClient, index >= 0 ? kOutPort : name, peer, nullptr, nullptr);
            if (jack) *opened = index >= 0 ? peer : name;
            return jack != nullptr;
        }
        if (api != Api::Alsa) return false;
        errors.failed = false;
        alsa = MakeAlsa<RtMidiOut>(kOutClient, &errors);
        if (!alsa) return false;
        try {
            std::string destination = name ? name : "";
            if (index >= 0) {
                const std::vector<std::string> system = AlsaPortNames(*alsa);
                if (size_t(index) < system.size()) {
                    destination = system[size_t(index)];
                    alsa->openPort(unsigned(index), kOutPort);
                }
            } else {
                alsa->openVirtualPort(name);
            }
            if ((index < 0 || alsa->isPortOpen()) && !errors.failed) {
                *opened = destination;
                return true;
            }
        } catch (...) {
        }
        alsa.reset();
        return false;
    }
};

MidiOut::MidiOut() : m_impl(std::make_unique<Impl>()) {}
MidiOut::~MidiOut() { Close(); }

int MidiOut::PortCount() { return int(SystemPorts(ChooseApi(), kOutClient, false).size()); }

std::string MidiOut::PortName(int index) {
    if (index < 0) return std::string();
    const std::vector<std::string> system = SystemPorts(ChooseApi(), kOutClient, false);
    return size_t(index) < system.size() ? system[size_t(index)] : std::string();
}

bool MidiOut::Open(int index) {
    Close();
    return index >= 0 && m_impl->OpenPort(index, nullptr, &m_name);
}

bool MidiOut::OpenVirtual(const char* name) {
    Close();
    return name && *name && m_impl->OpenPort(-1, name, &m_name);
}

void MidiOut::Close() {
    try {
        m_impl->alsa.reset();
    } catch (...) {
    }
    m_impl->jack.reset();
    m_name.clear();
}

bool MidiOut::IsOpen() const { return m_impl->alsa || m_impl->jack; }

bool MidiOut::Send(uint32_t message) {
    if (!IsOpen()) return false;
    uint8_t bytes[3] = {uint8_t(message), uint8_t(message >> 8), uint8_t(message >> 16)};
    int len = MidiShortMessageLength(bytes[0]);
    if (len == 0) return false;
    for (int i = 1; i < len; ++i)
        if (bytes[i] > 0x7F) bytes[i] = 0x7F;  // a data byte never carries the status bit
    if (m_impl->jack) return m_impl->jack->Send(bytes, size_t(len));
    m_impl->errors.failed = false;
    try {
        m_impl->alsa->sendMessage(bytes, size_t(len));
    } catch (...) {
        return false;
    }
    return !m_impl->errors.failed;
}

}  // namespace plat
