#pragma once
// Fuzz targets feed readers that take a file name: write the input to a
// per-process temporary file first.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

inline std::string FuzzWriteTemp(const uint8_t* data, size_t size, const char* ext) {
    static std::string dir = [] {
        char tmpl[] = "/tmp/rivfuzz-XXXXXX";
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    std::string path = dir + "/input" + ext;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}
