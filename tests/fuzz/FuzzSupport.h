#pragma once
// Fuzz targets feed readers that take a file name: write the input to a
// per-process temporary file first.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// The process's own temporary folder (made at the first call).
inline const std::string& FuzzTempDir() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/rivfuzz-XXXXXX";
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    return dir;
}

// Writes the bytes as the file at path (replacing it).
inline void FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

inline std::string FuzzWriteTemp(const uint8_t* data, size_t size, const char* ext) {
    std::string path = FuzzTempDir() + "/input" + ext;
    FuzzWriteFile(path, data, size);
    return path;
}
