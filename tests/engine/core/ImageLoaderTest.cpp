/*
 * Tests reading TGA images, from a plain file or from an entry in a pack, into pixel buffers with
 * the top row first and blue, green, red order. Images come from WriteTga or, for unusual and
 * damaged ones, from headers built byte by byte. The general calls answer 0 on success and
 * ReadImage a plain 1 on refusal, while LoadTga24, LoadTga32 and ProbeTga return a code that tells
 * the reason.
 */
#include "engine/core/ImageLoader.h"
#include "engine/core/PackFile.h"
#include "engine/core/PackWriter.h"
#include "engine/core/TgaWriter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using rivtest::Bytes;
using rivtest::TempDir;

namespace {

// 2 x 2, rows top to bottom.
const std::vector<uint8_t> k24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

}  // namespace

TEST(TgaLoader, Reads24BitBottomUpIntoTopDown) {
    TempDir dir;
    std::string path = dir.file("a.tga");
    ASSERT_TRUE(WriteTga(path, 2, 2, 24, k24));
    // The file itself stores the bottom row first.
    auto raw = rivtest::ReadFileBytes(path);
    // An 18-byte header and 2 x 2 x 3 pixel bytes, with no row padding. Byte 18 is therefore the
    // first stored pixel byte: 7, where the bottom row of k24 begins.
    ASSERT_EQ(raw.size(), 18u + 12u);
    EXPECT_EQ(raw[18], 7);
    uint8_t buf[12] = {};
    int32_t w = 0, h = 0, bits = 0;
    // A null pack makes the name a path on disk. The buffer holds exactly the 12 bytes needed, so
    // an exact fit must be accepted.
    ASSERT_EQ(ReadImageKeyed(nullptr, path.c_str(), &w, &h, buf, sizeof buf, &bits, 0), 0u);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 12), k24);
}

// Black (0,0,0) is the key for transparent pixels, which is why visible black from a pack is moved
// to 1,1,1. With mask 0 alpha 127 is keyed out and 128 is kept. Mask 1 keeps 0 and 128 but drops
// 255, so 128 is visible under both and the mask is not an exact inversion.
TEST(TgaLoader, AlphaRulesTable) {
    // One pixel per case: colour, alpha, from pack, mask -> expected colour.
    struct Case {
        uint8_t b, g, r, a;
        bool pack;
        uint8_t mask;
        uint8_t eb, eg, er;
    } cases[] = {
        {0, 0, 0, 255, true, 0, 1, 1, 1},       // opaque black in a pack becomes near-black
        {9, 9, 9, 0, true, 0, 0, 0, 0},         // transparent becomes the key
        {9, 8, 7, 128, true, 0, 9, 8, 7},       // 128 counts as opaque
        {9, 8, 7, 127, true, 0, 0, 0, 0},
        {9, 8, 7, 255, true, 1, 0, 0, 0},       // mask reverses the test
        {9, 8, 7, 0, true, 1, 9, 8, 7},
        {9, 8, 7, 128, true, 1, 9, 8, 7},
        {0, 0, 0, 0, true, 1, 1, 1, 1},
        {0, 0, 0, 255, false, 0, 0, 0, 0},      // plain file keeps black
        {9, 8, 7, 10, false, 1, 0, 0, 0},       // plain file ignores the mask
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::vector<uint8_t> px = {c.b, c.g, c.r, c.a};
        std::string file = dir.file("p.tga");
        ASSERT_TRUE(WriteTga(file, 1, 1, 32, px));
        // Declared inside the loop so that the previous pack is closed before the next pass saves
        // over the same archive.
        std::unique_ptr<PackFile> pack;
        const char* name = file.c_str();
        if (c.pack) {
            PackWriter w;
            ASSERT_TRUE(w.AddFile("skin\\p.tga", file));
            ASSERT_TRUE(w.Save(dir.file("s.ovs")));
            pack = std::make_unique<PackFile>(dir.file("s.ovs").c_str());
            name = "skin\\p.tga";
        }
        // Three bytes are enough although the depth is reported as 32: alpha only decides the
        // colour and isn't stored. No case expects 77, so an unwritten pixel would show.
        uint8_t out[3] = {77, 77, 77};
        int32_t w, h, bits;
        ASSERT_EQ(ReadImageKeyed(pack.get(), name, &w, &h, out, 3, &bits, c.mask), 0u);
        EXPECT_EQ(bits, 32);
        EXPECT_EQ(out[0], c.eb);
        EXPECT_EQ(out[1], c.eg);
        EXPECT_EQ(out[2], c.er) << int(c.a) << " pack=" << c.pack << " mask=" << int(c.mask);
    }
}

TEST(TgaLoader, ReaderCodesAndRefusals) {
    TempDir dir;
    // Fields add up to the 18-byte header: 1 + 1 + 1 + 9 + 2 + 2 + 1 + 1. A height of -3 is stored
    // as FFFD, which is negative again when read as a signed 16-bit value.
    auto header = [](uint8_t type, int w, int h, uint8_t depth) {
        return Bytes().u8(0).u8(0).u8(type).fill(0, 9).u16(w).u16(h).u8(depth).u8(0);
    };
    uint8_t buf[64];
    int32_t w, h, bits;
    struct Case {
        const char* what;
        Bytes file;
        uint32_t code24, code32;
    } cases[] = {
        {"16-bit", header(2, 1, 1, 16).fill(0, 2), kTgaWrongDepth, kTgaWrongDepth},
        {"RLE", header(10, 1, 1, 24).fill(0, 3), kTgaWrongType, kTgaWrongType},
        {"colour-mapped", header(1, 1, 1, 8).fill(0, 1), kTgaWrongType, kTgaWrongType},
        {"zero width", header(2, 0, 1, 24), kTgaBadSize, kTgaWrongDepth},
        {"negative height", header(2, 1, -3, 24), kTgaBadSize, kTgaWrongDepth},
        {"larger than buffer", header(2, 100, 100, 24).fill(0, 30000), kTgaBadSize, kTgaWrongDepth},
        {"truncated pixels", header(2, 4, 4, 24).fill(0, 10), kTgaTruncated, kTgaWrongDepth},
        {"short header", Bytes().fill(0, 7), kTgaCannotOpen, kTgaCannotOpen},
    };
    for (Case& c : cases) {
        std::string path = dir.file("x.tga");
        ASSERT_TRUE(rivtest::WriteFileBytes(path, c.file.vec()));
        EXPECT_EQ(LoadTga24(nullptr, path.c_str(), &w, &h, buf, sizeof buf, &bits), c.code24) << c.what;
        EXPECT_EQ(LoadTga32(nullptr, path.c_str(), &w, &h, buf, sizeof buf, &bits, 0), c.code32) << c.what;
        EXPECT_EQ(ReadImage(nullptr, path.c_str(), &w, &h, buf, sizeof buf), 1u) << c.what;
    }
    EXPECT_EQ(LoadTga24(nullptr, dir.file("none.tga").c_str(), &w, &h, buf, sizeof buf, &bits), kTgaCannotOpen);
}

TEST(TgaLoader, SkipsIdFieldAndHonoursTopDownOrigin) {
    TempDir dir;
    Bytes b;
    // The first byte gives an ID field of 3 bytes, so pixels start at 18 + 3 = 21. Descriptor bit
    // 0x20 marks the top row as stored first; flipping anyway would put 4 in out[0].
    b.u8(3).u8(0).u8(2).fill(0, 9).u16(1).u16(2).u8(24).u8(0x20);
    b.raw("abc", 3);                 // ID field
    b.raw("\x01\x02\x03\x04\x05\x06", 6);  // stored top row first
    std::string path = dir.file("t.tga");
    ASSERT_TRUE(rivtest::WriteFileBytes(path, b.vec()));
    uint8_t out[6];
    int32_t w, h;
    ASSERT_EQ(ReadImage(nullptr, path.c_str(), &w, &h, out, sizeof out), 0u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[3], 4);
}

TEST(TgaLoader, LoadImagePixelsSizesTheBuffer) {
    TempDir dir;
    // Rows are 5 x 3 = 15 bytes, not a multiple of four, so padding added on either side would
    // break the comparison.
    std::vector<uint8_t> px(5 * 3 * 3, 200);
    ASSERT_TRUE(WriteTga(dir.file("b.tga"), 5, 3, 24, px));
    std::vector<uint8_t> out;
    int32_t w, h, bits;
    ASSERT_EQ(LoadImagePixels(nullptr, dir.file("b.tga").c_str(), out, &w, &h, &bits), 0u);
    EXPECT_EQ(out, px);
    EXPECT_EQ(GetImageLoaderCount(), 1);
}

TEST(TgaLoader, ProbeRefusesHeadersLargerThanTheFile) {
    TempDir dir;
    // 32,000 x 32,000 pixels promised, 100 bytes present: nothing is allocated for it.
    Bytes b;
    b.u8(0).u8(0).u8(2).fill(0, 9).u16(32000).u16(32000).u8(24).u8(0).fill(7, 100);
    std::string path = dir.file("huge.tga");
    ASSERT_TRUE(rivtest::WriteFileBytes(path, b.vec()));
    // The header asks for 32,000 x 32,000 x 3 = 3,072,000,000 bytes, more than a signed 32-bit
    // integer can hold, so the size must be computed in a wider or unsigned type before it is
    // compared with the file.
    int32_t w, h, bits;
    EXPECT_EQ(ProbeTga(nullptr, path.c_str(), &w, &h, &bits), kTgaTruncated);
    std::vector<uint8_t> pixels;
    EXPECT_NE(LoadImagePixels(nullptr, path.c_str(), pixels, &w, &h, &bits), 0u);
    EXPECT_TRUE(pixels.empty());
}
