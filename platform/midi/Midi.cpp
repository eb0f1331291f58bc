#include "platform/midi/Midi.h"

#include <rtmidi/RtMidi.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>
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

// The ports a list shows, as indices into the system's list: for an input
// every source but our own outputs, so notes sent out never come back in;
// for an output every destination.
std::vector<size_t> Listed(const std::vector<std::string>& system, bool input) {
    std::vector<size_t> listed;
    for (size_t i = 0; i < system.size(); ++i)
        if (!input || !IsOurOutputPort(system[i])) listed.push_back(i);
    return listed;
}

// The names a list shows, on api.
std::vector<std::string> ListedPorts(Api api, bool input) {
    const std::vector<std::string> system = SystemPorts(api, input ? kInClient : kOutClient, input);
    std::vector<std::string> names;
    for (size_t i : Listed(system, input)) names.push_back(system[i]);
    return names;
}

std::string ListedName(bool input, int index) {
    if (index < 0) return std::string();
    const std::vector<std::string> listed = ListedPorts(ChooseApi(), input);
    return size_t(index) < listed.size() ? listed[size_t(index)] : std::string();
}

// A port of ours connected to the listed port at index or, with index < 0,
// a virtual port called name; what it connects to (or name) in opened.
std::unique_ptr<JackMidiPort> OpenJack(bool input, int index, const char* name, JackMidiPort::Receive receive,
                                       void* user, std::string* opened) {
    std::string peer;
    if (index >= 0) {
        const std::vector<std::string> listed = ListedPorts(Api::Jack, input);
        if (size_t(index) >= listed.size()) return nullptr;
        peer = listed[size_t(index)];
    }
    std::unique_ptr<JackMidiPort> port = JackMidiPort::Open(input ? kInClient : kOutClient,
                                                            index >= 0 ? (input ? kInPort : kOutPort) : name, peer,
                                                            receive, user);
    if (port) *opened = index >= 0 ? peer : name;
    return port;
}

// The same on an RtMidi object of the ALSA sequencer (input or output).
template <class T>
bool OpenAlsa(T& rt, bool input, int index, const char* name, const ErrorState& errors, std::string* opened) {
    std::string peer = name ? name : "";
    if (index >= 0) {
        const std::vector<std::string> system = AlsaPortNames(rt);
        const std::vector<size_t> listed = Listed(system, input);
        if (size_t(index) >= listed.size()) return false;
        peer = system[listed[size_t(index)]];
        rt.openPort(unsigned(listed[size_t(index)]), input ? kInPort : kOutPort);
        if (!rt.isPortOpen()) return false;
    } else {
        rt.openVirtualPort(name);
    }
    if (errors.failed) return false;
    *opened = peer;
    return true;
}

// One side's port on the chosen system: a JACK port of ours, or an RtMidi
// object T (RtMidiIn or RtMidiOut) of the ALSA sequencer.
template <class T>
struct PortOnSystem {
    static constexpr bool kInput = std::is_same<T, RtMidiIn>::value;

    ErrorState errors;
    std::unique_ptr<T> alsa;
    std::unique_ptr<JackMidiPort> jack;

    // The listed port at index, or (index < 0) a virtual port called name;
    // receive gets an input's JACK events, prepare readies the RtMidi object
    // before its port opens.
    template <class Prepare>
    bool Open(int index, const char* name, JackMidiPort::Receive receive, void* user, Prepare prepare,
              std::string* opened) {
        const Api api = ChooseApi();
        if (api == Api::Jack) {
            jack = OpenJack(kInput, index, name, receive, user, opened);
            return jack != nullptr;
        }
        if (api != Api::Alsa) return false;
        errors.failed = false;
        alsa = MakeAlsa<T>(kInput ? kInClient : kOutClient, &errors);
        if (!alsa) return false;
        try {
            prepare(*alsa);
            if (OpenAlsa(*alsa, kInput, index, name, errors, opened)) return true;
        } catch (...) {
        }
        alsa.reset();
        return false;
    }

    void Close() {
        try {
            alsa.reset();  // closes the port (an input's joins the system's thread)
        } catch (...) {
        }
        jack.reset();
    }

    bool IsOpen() const { return alsa || jack; }
};

}  // namespace

// ---- input

struct MidiIn::Impl : PortOnSystem<RtMidiIn> {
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

    bool OpenPort(int index, const char* name, std::string* opened) {
        return Open(index, name, &Impl::OnBytes, this,
                    [this](RtMidiIn& rt) {
                        rt.ignoreTypes(true, false, false);  // sysex off; clock and sensing come as short messages
                        rt.setCallback(&Impl::OnMessage, this);
                    },
                    opened);
    }
};

MidiIn::MidiIn() : m_impl(std::make_unique<Impl>()) {}
MidiIn::~MidiIn() { Close(); }

int MidiIn::PortCount() { return int(ListedPorts(ChooseApi(), true).size()); }
std::string MidiIn::PortName(int index) { return ListedName(true, index); }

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
    m_impl->Close();
    m_name.clear();
}

bool MidiIn::IsOpen() const { return m_impl->IsOpen(); }

// ---- output

struct MidiOut::Impl : PortOnSystem<RtMidiOut> {
    bool OpenPort(int index, const char* name, std::string* opened) {
        return Open(index, name, nullptr, nullptr, [](RtMidiOut&) {}, opened);
    }
};

MidiOut::MidiOut() : m_impl(std::make_unique<Impl>()) {}
MidiOut::~MidiOut() { Close(); }

int MidiOut::PortCount() { return int(ListedPorts(ChooseApi(), false).size()); }
std::string MidiOut::PortName(int index) { return ListedName(false, index); }

bool MidiOut::Open(int index) {
    Close();
    return index >= 0 && m_impl->OpenPort(index, nullptr, &m_name);
}

bool MidiOut::OpenVirtual(const char* name) {
    Close();
    return name && *name && m_impl->OpenPort(-1, name, &m_name);
}

void MidiOut::Close() {
    m_impl->Close();
    m_name.clear();
}

bool MidiOut::IsOpen() const { return m_impl->IsOpen(); }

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
