#pragma once
// A file opened for reading ("rb") that is closed and deleted when it goes
// out of scope (null when it cannot be opened), and the test of the RIFF
// header that the WAV, AKP and SoundFont 2 readers share.
#include "engine/core/FileStream.h"

class ByteReader;

class InputFile {
public:
    explicit InputFile(const char* path) : m_stream(path ? FileOpen(path, "rb") : nullptr) {}
    ~InputFile() {
        FileClose(m_stream);
        delete m_stream;
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    FileStream* get() const { return m_stream; }

private:
    FileStream* m_stream;
};

// Reads 12 bytes: true for "RIFF", a size, then the four-character form.
bool ReadRiffHeader(ByteReader& reader, const char* form);
// Opens the file and reads its first 12 bytes as ReadRiffHeader does.
bool IsRiffForm(const char* path, const char* form);
