#pragma once
// Writes uncompressed true-colour TGA images (for the asset build and tests).
#include <cstdint>
#include <string>
#include <vector>

// pixels: rows top to bottom, 3 (B,G,R) or 4 (B,G,R,A) bytes a pixel as bits says.
// Stored bottom row first with no ID field, the layout the loaders read.
std::vector<uint8_t> EncodeTga(int width, int height, int bits, const std::vector<uint8_t>& pixels);
bool WriteTga(const std::string& path, int width, int height, int bits, const std::vector<uint8_t>& pixels);
