/*
 * Tests the first 12 bytes for a RIFF header of the wanted form, from a reader already at the
 * file's start or a file opened for the test.
 */
#include "engine/import/InputFile.h"

#include <cstring>

#include "engine/import/ByteReader.h"

bool ReadRiffHeader(ByteReader& reader, const char* form) {
    uint8_t head[12];
    if (!reader.Read(head, sizeof head)) return false;
    return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, form, 4) == 0;
}

bool IsRiffForm(const char* path, const char* form) {
    InputFile file(path);
    if (!file.get()) return false;
    ByteReader reader(file.get());
    return ReadRiffHeader(reader, form);
}
