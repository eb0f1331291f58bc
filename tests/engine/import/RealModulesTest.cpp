// Modules from Debian's game packages (fetched by scripts/testdata into
// RIV_TESTDATA_DIR): each loads and matches what its own header declares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/core/FileStream.h"
#include "engine/import/ModImporter.h"
#include "engine/import/XmImporter.h"
#include "engine/model/Song.h"
#include "support/TestSupport.h"
#include "tests/engine/import/ImportTestUtil.h"

namespace fs = std::filesystem;

namespace {

// Reads past the end give 0 instead of failing, so a walk over a short file ends with low counts.
uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return at + 2 <= b.size() ? b[at] | b[at + 1] << 8 : 0; }
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                    uint32_t(b[at + 3]) << 24
                              : 0;
}

struct Declared {
    uint32_t length = 0, patterns = 0, instruments = 0, samples = 0;
};

// The counts as the file's headers state them, read straight from the bytes.
Declared DeclaredXm(const std::vector<uint8_t>& b) {
    Declared d;
    // The limits here and below are the most the song can hold: 256 positions, 256 patterns, 128
    // instruments and 16 samples for each instrument.
    d.length = std::min<uint32_t>(Le16(b, 64), 256);
    uint32_t patterns = Le16(b, 70);
    uint32_t instruments = Le16(b, 72);
    d.patterns = std::min<uint32_t>(patterns, 256);
    // The header size counts from offset 60, so the usual 276 puts the first pattern at 336.
    size_t at = 60 + Le32(b, 60);
    // The walk covers the full declared pattern count, not the held one, because the instruments
    // start behind the last pattern.
    for (uint32_t p = 0; p < patterns; ++p) at += Le32(b, at) + Le16(b, at + 7);
    d.instruments = std::min<uint32_t>(instruments, 128);
    for (uint32_t i = 0; i < d.instruments && at < b.size(); ++i) {
        uint32_t size = Le32(b, at);
        uint32_t samples = Le16(b, at + 27);
        // At most 16 samples are counted, but the steps below still pass the headers and data of
        // them all, or the next instrument would be looked for in the wrong place.
        d.samples += std::min<uint32_t>(samples, 16);
        at += size;
        uint64_t data = 0;
        for (uint32_t s = 0; s < samples; ++s) data += Le32(b, at + s * 40);
        at += samples * 40 + data;
    }
    return d;
}

Declared DeclaredMod(const std::vector<uint8_t>& b) {
    Declared d;
    // These offsets are read without a range check. The caller gets here after a successful load,
    // which needs a complete header.
    d.length = std::min<uint32_t>(b[950], 128);
    // The highest of the 128 order entries plus one is the pattern count, so a highest entry of 5
    // means 6 patterns.
    d.patterns = 1 + *std::max_element(b.begin() + 952, b.begin() + 952 + 128);
    d.instruments = 31;
    d.samples = 31;
    return d;
}

}  // namespace

TEST(RealModules, LoadAndMatchTheirHeaders) {
    std::vector<fs::path> files = importtest::FindTestDataFiles({".xm", ".mod"});
    // The modules are fetched separately, so a machine without them skips the test instead of
    // failing it.
    if (files.empty()) GTEST_SKIP() << "no modules under RIV_TESTDATA_DIR (run scripts/testdata)";
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        std::vector<uint8_t> bytes = rivtest::ReadFileBytes(path.string());
        std::unique_ptr<FileStream> stream(FileOpen(path.c_str(), "rb"));
        ASSERT_NE(stream, nullptr);
        // The player's order: XM first, then MOD, rewinding after every probe.
        XmImporter xm;
        ModImporter mod;
        bool isXm = xm.Probe(stream.get());
        // A probe reads from the stream and moves its position. Without rewinding, the next probe
        // or the load would start in the middle of the header.
        stream->Seek(0, 0);
        bool isMod = !isXm && mod.Probe(stream.get());
        stream->Seek(0, 0);
        ASSERT_TRUE(isXm || isMod);
        LoadContext ctx;
        std::unique_ptr<Song> song(isXm ? xm.Load(stream.get(), &ctx) : mod.Load(stream.get(), &ctx));
        // The first message is shown on failure, if there is one, because it tells why the file
        // was refused.
        ASSERT_NE(song, nullptr) << (ctx.count ? ctx.messages[0] : "");
        Declared d = isXm ? DeclaredXm(bytes) : DeclaredMod(bytes);
        EXPECT_EQ(song->GetPatternPosLength(), d.length);
        EXPECT_EQ(uint32_t(song->GetNumPatterns()), d.patterns);
        EXPECT_EQ(uint32_t(song->CountInstruments()), d.instruments);
        EXPECT_EQ(uint32_t(song->CountSamples()), d.samples);
        // Effects the song has no counterpart for are told, not a fault of the file.
        for (uint32_t i = 0; i < ctx.count; ++i)
            if (!std::strstr(ctx.messages[i], "were left out")) ADD_FAILURE() << "message: " << ctx.messages[i];
        song->Validate();
    }
}
