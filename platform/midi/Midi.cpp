#include "platform/midi/Midi.h"

#include <rtmidi/RtMidi.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/InsideHost.h"
#include "platform/jack/Jack.h"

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

// Errors of one RtMidi object land here instead of being thrown or printed.
struct ErrorState {
    bool failed = false;
};

void OnRtError(RtMidiError::Type type, const std::string&, void* user) {
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
    static_cast<ErrorState*>(user)->failed = true;
}

template <class T>
std::unique_ptr<T> MakeRt(const char* client, ErrorState* errors) {
    Api api = ChooseApi();
    if (api == Api::None) return nullptr;
    try {
        auto rt = std::make_unique<T>(api == Api::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK, client);
        rt->setErrorCallback(OnRtError, errors);
        return rt;
    } catch (...) {
        return nullptr;
    }
}

template <class T>
int CountPorts(const char* client) {
    ErrorState errors;
    std::unique_ptr<T> rt = MakeRt<T>(client, &errors);
    if (!rt) return 0;
    try {
        return int(rt->getPortCount());
    } catch (...) {
        return 0;
    }
}

template <class T>
std::string NameOfPort(const char* client, int index) {
    if (index < 0) return std::string();
    ErrorState errors;
    std::unique_ptr<T> rt = MakeRt<T>(client, &errors);
    if (!rt) return std::string();
    try {
        if (unsigned(index) >= rt->getPortCount()) return std::string();
        return rt->getPortName(unsigned(index));
    } catch (...) {
        return std::string();
    }
}

constexpr const char* kInClient = "Rivuved MIDI In";
constexpr const char* kOutClient = "Rivuved MIDI Out";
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
std::vector<unsigned> InputSources(RtMidiIn& rt) {
    std::vector<unsigned> sources;
    const unsigned n = rt.getPortCount();
    for (unsigned i = 0; i < n; ++i)
        if (!IsOurOutputPort(rt.getPortName(i))) sources.push_back(i);
    return sources;
}

std::vector<unsigned> InputSources() {
    ErrorState errors;
    std::unique_ptr<RtMidiIn> rt = MakeRt<RtMidiIn>(kInClient, &errors);
    if (!rt) return {};
    try {
        return InputSources(*rt);
    } catch (...) {
        return {};
    }
}

}  // namespace

// ---- input

struct MidiIn::Impl {
    ErrorState errors;
    std::unique_ptr<RtMidiIn> rt;
    MidiInCallback callback = nullptr;
    void* user = nullptr;

    static void OnMessage(double, std::vector<unsigned char>* message, void* self) {
        Impl* impl = static_cast<Impl*>(self);
        if (!message) return;
        uint32_t packed = PackMidiMessage(message->data(), message->size());
        if (packed) impl->callback(packed, impl->user);
    }

    // Makes the RtMidi object and hooks the callback; open is the port step.
    template <class OpenFn>
    bool OpenWith(MidiInCallback cb, void* u, OpenFn open) {
        if (!cb) return false;
        callback = cb;
        user = u;
        errors.failed = false;
        rt = MakeRt<RtMidiIn>(kInClient, &errors);
        if (!rt) return false;
        try {
            rt->ignoreTypes(true, false, false);  // sysex off; clock and sensing come as short messages
            rt->setCallback(&Impl::OnMessage, this);
            if (!open(*rt) || errors.failed) {
                rt.reset();
                return false;
            }
        } catch (...) {
            rt.reset();
            return false;
        }
        return true;
    }
};

MidiIn::MidiIn() : m_impl(std::make_unique<Impl>()) {}
MidiIn::~MidiIn() { Close(); }

int MidiIn::PortCount() { return int(InputSources().size()); }

std::string MidiIn::PortName(int index) {
    if (index < 0) return std::string();
    ErrorState errors;
    std::unique_ptr<RtMidiIn> rt = MakeRt<RtMidiIn>(kInClient, &errors);
    if (!rt) return std::string();
    try {
        const std::vector<unsigned> sources = InputSources(*rt);
        return size_t(index) < sources.size() ? rt->getPortName(sources[size_t(index)]) : std::string();
    } catch (...) {
        return std::string();
    }
}

bool MidiIn::Open(int index, MidiInCallback callback, void* user) {
    Close();
    if (index < 0) return false;
    std::string name;
    bool ok = m_impl->OpenWith(callback, user, [&](RtMidiIn& rt) {
        const std::vector<unsigned> sources = InputSources(rt);
        if (size_t(index) >= sources.size()) return false;
        name = rt.getPortName(sources[size_t(index)]);
        rt.openPort(sources[size_t(index)], "Rivuved In");
        return rt.isPortOpen();
    });
    if (ok) m_name = name;
    return ok;
}

bool MidiIn::OpenVirtual(const char* name, MidiInCallback callback, void* user) {
    Close();
    if (!name || !*name) return false;
    bool ok = m_impl->OpenWith(callback, user, [&](RtMidiIn& rt) {
        rt.openVirtualPort(name);
        return true;
    });
    if (ok) m_name = name;
    return ok;
}

void MidiIn::Close() {
    if (!m_impl->rt) return;
    try {
        m_impl->rt.reset();  // closes the port and joins the system's thread
    } catch (...) {
    }
    m_name.clear();
}

bool MidiIn::IsOpen() const { return m_impl->rt != nullptr; }

// ---- output

struct MidiOut::Impl {
    ErrorState errors;
    std::unique_ptr<RtMidiOut> rt;
};

MidiOut::MidiOut() : m_impl(std::make_unique<Impl>()) {}
MidiOut::~MidiOut() { Close(); }

int MidiOut::PortCount() { return CountPorts<RtMidiOut>(kOutClient); }
std::string MidiOut::PortName(int index) { return NameOfPort<RtMidiOut>(kOutClient, index); }

bool MidiOut::Open(int index) {
    Close();
    if (index < 0) return false;
    m_impl->errors.failed = false;
    m_impl->rt = MakeRt<RtMidiOut>(kOutClient, &m_impl->errors);
    if (!m_impl->rt) return false;
    try {
        RtMidiOut& rt = *m_impl->rt;
        if (unsigned(index) < rt.getPortCount()) {
            std::string name = rt.getPortName(unsigned(index));
            rt.openPort(unsigned(index), kOutPort);
            if (rt.isPortOpen() && !m_impl->errors.failed) {
                m_name = name;
                return true;
            }
        }
    } catch (...) {
    }
    m_impl->rt.reset();
    return false;
}

bool MidiOut::OpenVirtual(const char* name) {
    Close();
    if (!name || !*name) return false;
    m_impl->errors.failed = false;
    m_impl->rt = MakeRt<RtMidiOut>(kOutClient, &m_impl->errors);
    if (!m_impl->rt) return false;
    try {
        m_impl->rt->openVirtualPort(name);
        if (!m_impl->errors.failed) {
            m_name = name;
            return true;
        }
    } catch (...) {
    }
    m_impl->rt.reset();
    return false;
}

void MidiOut::Close() {
    if (!m_impl->rt) return;
    try {
        m_impl->rt.reset();
    } catch (...) {
    }
    m_name.clear();
}

bool MidiOut::IsOpen() const { return m_impl->rt != nullptr; }

bool MidiOut::Send(uint32_t message) {
    if (!m_impl->rt) return false;
    uint8_t bytes[3] = {uint8_t(message), uint8_t(message >> 8), uint8_t(message >> 16)};
    int len = MidiShortMessageLength(bytes[0]);
    if (len == 0) return false;
    for (int i = 1; i < len; ++i)
        if (bytes[i] > 0x7F) bytes[i] = 0x7F;  // a data byte never carries the status bit
    m_impl->errors.failed = false;
    try {
        m_impl->rt->sendMessage(bytes, size_t(len));
    } catch (...) {
        return false;
    }
    return !m_impl->errors.failed;
}

}  // namespace plat
