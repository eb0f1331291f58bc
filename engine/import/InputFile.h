#pragma once
// A file opened for reading ("rb") that is closed and deleted when it goes
// out of scope; null when it cannot be opened.
#include "engine/core/FileStream.h"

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
