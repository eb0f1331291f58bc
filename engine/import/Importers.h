#pragma once
// The loader interfaces the player tries in a fixed order (songs: native file,
// XM, MOD; samples: WAV, IFF, raw; instruments: native file, XI, SoundFont 2,
// AKP), and the message list of one song load.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/ShortText.h"

class FileStream;
class Song;
class Sample;
class Instrument;

// Messages of one song load that the user is shown afterwards, and the folder
// effect plug-ins named by the song are looked up in.
struct LoadContext {
    static constexpr uint32_t kMaxMessages = 20;
    static constexpr size_t kMessageSize = 256;

    uint32_t count = 0;
    char messages[kMaxMessages][kMessageSize] = {};
    std::string pluginFolder;
    // Set by a reader whose song is not the whole file: a part was damaged,
    // or the file ended before the song's end mark.
    bool incomplete = false;

    // Adds a formatted message; one beyond the twentieth is not kept.
    void AddMessage(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (count >= kMaxMessages) return;
        va_list args;
        va_start(args, format);
        std::vsnprintf(messages[count], kMessageSize, format, args);
        va_end(args);
        ++count;
    }
    // Puts text before every message; a full list drops its last one.
    void PutFirst(const char* text) {
        if (count < kMaxMessages) ++count;
        for (uint32_t i = count - 1; i > 0; --i) std::memcpy(messages[i], messages[i - 1], kMessageSize);
        std::snprintf(messages[0], kMessageSize, "%s", text);
    }
    void Clear() {
        count = 0;
        for (auto& m : messages) m[0] = '\0';
        pluginFolder.clear();
        incomplete = false;
    }
};

// A name (a sample's, a file's) as a load message gives it, without the
// blanks that pad it: the message then fits the question box whole,
// whatever the name.
constexpr size_t kLoadMessageNameChars = 20;
inline std::string LoadMessageName(const std::string& name) {
    return ShortenInMiddle(name.substr(0, name.find_last_not_of(' ') + 1), kLoadMessageNameChars);
}

// Reads a whole song from an open stream. The player rewinds the stream to
// its start after every probe.
class SongImporter {
public:
    virtual Song* Load(FileStream* stream, LoadContext* context) = 0;
    virtual bool Probe(FileStream* stream) = 0;
    // Whether the last load skipped parts it did not understand.
    virtual bool HasUnknownChunks() = 0;
    virtual int Reserved1() { return 0; }
    virtual int Reserved2() { return 0; }
    virtual ~SongImporter() = default;
};

// Reads one sample file by name; the importer opens the file itself ("rb").
class SampleImporter {
public:
    virtual Sample* Load(const char* path) = 0;
    virtual bool Probe(const char* path) = 0;
    // The file's sample rate in Hz, 0 when the format has none.
    virtual uint32_t GetSourceRate() = 0;
    // Loop points in frames of the last load, 0 when none.
    virtual uint32_t GetLoopStart() = 0;
    virtual uint32_t GetLoopEnd() = 0;
    // Unity note of the file, 60 when it has none.
    virtual uint32_t GetUnityNote() = 0;
    virtual ~SampleImporter() = default;
};

// Reads one instrument file by name; the importer opens the file itself ("rb").
class InstrumentImporter {
public:
    virtual Instrument* Load(const char* path) = 0;
    virtual bool Probe(const char* path) = 0;
    virtual ~InstrumentImporter() = default;

    // What the user must learn about the following loads (parts left out,
    // sample files not found) is added here; null keeps no messages.
    void SetLoadContext(LoadContext* context) { m_pContext = context; }

protected:
    LoadContext* m_pContext = nullptr;
};
