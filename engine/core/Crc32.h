#pragma once
// The CRC-32 of a text, without the usual final inversion.
#include <cstdint>

// 0xFFFFFFFF for an empty or null text.
uint32_t StringCrc32(const char* text);
