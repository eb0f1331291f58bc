// Sample import: WAV files, the IFF stand-in and raw data.
#include <gtest/gtest.h>

#include <memory>

#include "engine/import/SampleImporters.h"
#include "engine/model/Sample.h"
#include "tests/engine/import/ImportTestUtil.h"
#include "tests/engine/import/ModuleWriters.h"

using namespace modwrite;

namespace {

// Holds what the importer reported after a load, so that tests can look at it once the importer
// and its file are gone.
struct Loaded {
    std::unique_ptr<Sample> sample;
    bool probed = false;
    uint32_t rate = 0, loopStart = 0, loopEnd = 0, unity = 0;
    std::string error;
};

// Load runs even when Probe has declined, which lets the tests for refused files read the error
// text. The getters are read after Load, as they describe the file just loaded. The caller owns
// the sample, which must not depend on the importer or the temporary file.
Loaded LoadWav(const ByteVec& bytes) {
    rivtest::TempDir dir;
    std::string path = importtest::WriteTemp(dir, bytes, "s.wav");
    WavImporter wav;
    Loaded out;
    out.probed = wav.Probe(path.c_str());
    out.sample.reset(wav.Load(path.c_str()));
    out.rate = wav.GetSourceRate();
    out.loopStart = wav.GetLoopStart();
    out.loopEnd = wav.GetLoopEnd();
    out.unity = wav.GetUnityNote();
    out.error = wav.GetError();
    return out;
}

ByteVec Pcm16(std::vector<int16_t> v) {
    Bytes b;
    // Values are stored low byte first, and negative ones as two's complement: -1 becomes FF FF.
    for (int16_t x : v) b.u16(uint16_t(x));
    return b.vec();
}

}  // namespace

// GetLength counts single values over both channels, not frames. Ten bytes are 5 values, and the
// last one is kept although its frame lacks the right channel.
TEST(WavImport, SixteenBitStereoCountsValues) {
    ByteVec data = Pcm16({1, -1, 300, -300, 32767});  // 10 bytes: 2 frames and one value
    Loaded w = LoadWav(Wav({RiffChunk("fmt ", FmtBody(1, 2, 44100, 16)), RiffChunk("data", data)}));
    ASSERT_TRUE(w.probed);
    ASSERT_NE(w.sample, nullptr);
    EXPECT_EQ(w.sample->GetChannels(), 2);
    ASSERT_EQ(w.sample->GetLength(), 5u);
    EXPECT_EQ(w.sample->GetData()[3], -300);
    EXPECT_EQ(w.sample->GetData()[4], 32767);
    EXPECT_EQ(w.sample->GetBits(), 16);
    EXPECT_EQ(w.rate, 44100u);
    // Without a smpl chunk the unity note is 60 and both loop points are 0.
    EXPECT_EQ(w.unity, 60u);
    EXPECT_EQ(w.loopStart, 0u);
    EXPECT_EQ(w.loopEnd, 0u);
}

// Eight-bit WAV data are centred on 0x80, so a value is (byte - 128) * 256: 0x80 gives 0, 0xFF
// gives 32512 and 0x00 gives -32768.
TEST(WavImport, EightBitIsUnsigned) {
    Loaded w = LoadWav(Wav({RiffChunk("fmt ", FmtBody(1, 1, 8000, 8)), RiffChunk("data", {0x80, 0xFF, 0x00})}));
    ASSERT_NE(w.sample, nullptr);
    ASSERT_EQ(w.sample->GetLength(), 3u);
    EXPECT_EQ(w.sample->GetData()[0], 0);
    EXPECT_EQ(w.sample->GetData()[1], 32512);
    EXPECT_EQ(w.sample->GetData()[2], -32768);
    EXPECT_EQ(w.sample->GetChannels(), 1);
    EXPECT_EQ(w.rate, 8000u);
}

TEST(WavImport, SmplChunkGivesLoopAndUnityNote) {
    ByteVec data(600, 0x80);
    // The smpl chunk stands before the data here and after them in the second file. Both orders
    // must work, so the walk can't stop at the data chunk.
    Loaded w = LoadWav(Wav({RiffChunk("fmt ", FmtBody(1, 1, 22050, 8)), RiffChunk("smpl", SmplBody(48, {{100, 200}})),
                            RiffChunk("data", data)}));
    ASSERT_NE(w.sample, nullptr);
    EXPECT_EQ(w.loopStart, 100u);
    EXPECT_EQ(w.loopEnd, 200u);
    EXPECT_EQ(w.unity, 48u);
    // Without loops only the unity note is taken.
    w = LoadWav(Wav({RiffChunk("fmt ", FmtBody(1, 1, 22050, 8)), RiffChunk("data", data),
                     RiffChunk("smpl", SmplBody(72, {}))}));
    EXPECT_EQ(w.unity, 72u);
    EXPECT_EQ(w.loopEnd, 0u);
}

TEST(WavImport, SmplLoopIsHeldInsideTheFrames) {
    ByteVec data = Pcm16(std::vector<int16_t>(20, 5));  // stereo: 10 frames
    Loaded w = LoadWav(Wav({RiffChunk("fmt ", FmtBody(1, 2, 44100, 16)), RiffChunk("data", data),
                            RiffChunk("smpl", SmplBody(60, {{50, 0xFFFFFFFF}}))}));
    ASSERT_NE(w.sample, nullptr);
    // Loop points count frames, so the limit is 10 and not the 20 values. Start 50 and the huge
    // end both fall on 10, which leaves an empty loop.
    EXPECT_EQ(w.loopEnd, 10u);
    EXPECT_EQ(w.loopStart, 10u);
    // A chunk too short for its fields is passed over.
    w = LoadWav(Wav({RiffChunk("fmt ", FmtBody(1, 2, 44100, 16)), RiffChunk("smpl", ByteVec(20, 0xFF)),
                     RiffChunk("data", data)}));
    ASSERT_NE(w.sample, nullptr);
    // The unity note's field lies inside the 20 bytes and holds 0xFFFFFFFF. Getting 60 shows that
    // the chunk is ignored as a whole, not read as far as it goes.
    EXPECT_EQ(w.unity, 60u);
    EXPECT_EQ(w.sample->GetLength(), 20u);
}

TEST(WavImport, OtherChunksAndExtraFormatBytesAreSkipped) {
    // The format body has 18 bytes instead of 16, and the LIST body has an odd 5. The reader must
    // pass the pad byte as well, or it would look for the data chunk one byte too early.
    Loaded w = LoadWav(Wav({RiffChunk("fmt ", FmtBody(1, 1, 11025, 8, 2)), RiffChunk("LIST", ByteVec(5, 'x')),
                            RiffChunk("data", {0x81})}));
    ASSERT_NE(w.sample, nullptr);
    ASSERT_EQ(w.sample->GetLength(), 1u);
    EXPECT_EQ(w.sample->GetData()[0], 256);
    // Chunks before the format chunk are passed over too.
    w = LoadWav(Wav({RiffChunk("JUNK", ByteVec(27, 0)), RiffChunk("fmt ", FmtBody(1, 1, 11025, 8)),
                     RiffChunk("data", {0x82})}));
    ASSERT_NE(w.sample, nullptr);
    EXPECT_EQ(w.sample->GetData()[0], 512);
}

TEST(WavImport, WithoutDataTheSampleHasNoValues) {
    Loaded w = LoadWav(Wav({RiffChunk("fmt ", FmtBody(1, 1, 11025, 8))}));
    ASSERT_NE(w.sample, nullptr);
    // A missing data chunk is no error: the result is a sample of length 0, not null.
    EXPECT_EQ(w.sample->GetLength(), 0u);
}

TEST(WavImport, RefusedFormats) {
    struct Case {
        const char* name;
        ByteVec bytes;
        const char* error;
    } cases[] = {
        {"24-bit", Wav({RiffChunk("fmt ", FmtBody(1, 1, 44100, 24)), RiffChunk("data", ByteVec(6, 0))}), "8- and 16-bit"},
        {"float", Wav({RiffChunk("fmt ", FmtBody(3, 1, 44100, 32)), RiffChunk("data", ByteVec(8, 0))}), "compressed"},
        {"extensible", Wav({RiffChunk("fmt ", FmtBody(0xFFFE, 2, 44100, 16, 24)), RiffChunk("data", ByteVec(8, 0))}), "compressed"},
        {"three channels", Wav({RiffChunk("fmt ", FmtBody(1, 3, 44100, 16)), RiffChunk("data", ByteVec(6, 0))}), "stereo"},
        {"no channels", Wav({RiffChunk("fmt ", FmtBody(1, 0, 44100, 16)), RiffChunk("data", ByteVec(6, 0))}), "stereo"},
        {"short format", Wav({RiffChunk("fmt ", ByteVec(10, 1)), RiffChunk("data", ByteVec(6, 0))}), "format"},
        {"no format", Wav({RiffChunk("data", ByteVec(6, 0))}), "format"},
        {"not RIFF", ByteVec{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a WAV"},
        {"not WAVE", ByteVec{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "WAVE"},
        {"too short", ByteVec{'R', 'I', 'F', 'F'}, "not a WAV"},
    };
    // A distinctive piece of the message is compared, so each file must be refused for its own
    // reason while the rest of the wording stays free. The extensible format is refused although
    // its data are 16-bit stereo.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded w = LoadWav(c.bytes);
        EXPECT_EQ(w.sample, nullptr);
        EXPECT_NE(w.error.find(c.error), std::string::npos) << w.error;
    }
}

TEST(WavImport, HostileSizes) {
    // A data chunk that claims 0xFFFFFFF8 bytes gives what the file holds.
    Bytes data;
    // The chunk is written by hand because RiffChunk takes its declared size as an int. 0xFFFFFFF8
    // would turn negative there and count as not given.
    data.raw("data", 4).u32(0xFFFFFFF8).u8(0x90).u8(0x70);
    ByteVec body = Wav({RiffChunk("fmt ", FmtBody(1, 1, 8000, 8))});
    body.insert(body.end(), data.vec().begin(), data.vec().end());
    Loaded w = LoadWav(body);
    ASSERT_NE(w.sample, nullptr);
    ASSERT_EQ(w.sample->GetLength(), 2u);
    // The two bytes present are both taken: 0x70 is 0x10 below the centre of 0x80.
    EXPECT_EQ(w.sample->GetData()[1], -0x10 * 256);
    // A chunk of size 0xFFFFFFF8 before the data ends the walk: no values, no hang.
    Bytes list;
    // The size is chosen to wrap: with the 8 bytes of chunk header it makes 2^32, so a 32-bit
    // position would come back to this same chunk and the walk would not end. The data chunk added
    // behind it must stay out of reach.
    list.raw("LIST", 4).u32(0xFFFFFFF8).fill(0, 4);
    ByteVec b2 = Wav({RiffChunk("fmt ", FmtBody(1, 1, 8000, 8))});
    b2.insert(b2.end(), list.vec().begin(), list.vec().end());
    ByteVec tail = RiffChunk("data", {1, 2});
    b2.insert(b2.end(), tail.begin(), tail.end());
    w = LoadWav(b2);
    ASSERT_NE(w.sample, nullptr);
    EXPECT_EQ(w.sample->GetLength(), 0u);
    // A RIFF size of 0xFFFFFFFF changes nothing.
    ByteVec b3 = Wav({RiffChunk("fmt ", FmtBody(1, 1, 8000, 8)), RiffChunk("data", {0x80})});
    // Bytes 4 to 7 are the RIFF size. The one data byte is still loaded, so the walk doesn't
    // depend on this field.
    b3[4] = b3[5] = b3[6] = b3[7] = 0xFF;
    w = LoadWav(b3);
    ASSERT_NE(w.sample, nullptr);
    EXPECT_EQ(w.sample->GetLength(), 1u);
}

TEST(WavImport, EveryTruncationLoadsOrFailsCleanly) {
    ByteVec whole = Wav({RiffChunk("fmt ", FmtBody(1, 2, 8000, 16)), RiffChunk("smpl", SmplBody(60, {{1, 2}})),
                         RiffChunk("data", Pcm16({1, 2, 3, 4, 5, 6}))});
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        Loaded w = LoadWav(ByteVec(whole.begin(), whole.begin() + long(n)));
        // Up to the end of the format chunk nothing can load.
        EXPECT_EQ(w.sample != nullptr, n >= 36);
        if (w.sample) {
            EXPECT_LE(w.sample->GetLength(), 6u);
        }
    }
}

// Raw bytes are taken as signed, unlike 8-bit WAV data: 'A' is 65 * 256 = 16640 and 0x80 is
// -32768. The rate and loop end stay 0, because a raw file says nothing about them.
TEST(RawImport, EveryByteIsASignedValue) {
    rivtest::TempDir dir;
    std::string path = importtest::WriteTemp(dir, {'A', 0x80, 0xFF, 0x00}, "text.txt");
    RawSampleImporter raw;
    EXPECT_TRUE(raw.Probe(path.c_str()));
    std::unique_ptr<Sample> s(raw.Load(path.c_str()));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetLength(), 4u);
    EXPECT_EQ(s->GetData()[0], 16640);
    EXPECT_EQ(s->GetData()[1], -32768);
    EXPECT_EQ(s->GetData()[2], -256);
    EXPECT_EQ(s->GetData()[3], 0);
    EXPECT_EQ(s->GetChannels(), 1);
    EXPECT_EQ(raw.GetSourceRate(), 0u);
    EXPECT_EQ(raw.GetLoopEnd(), 0u);
    // Larger than one read block.
    ByteVec big(200000, 0x01);
    std::string bigPath = importtest::WriteTemp(dir, big, "big.raw");
    // The same importer object is used again, so a load must not carry over anything from the one
    // before.
    s.reset(raw.Load(bigPath.c_str()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetLength(), 200000u);
    EXPECT_EQ(s->GetData()[199999], 256);
    // An empty file is a sample without values; a missing one is nothing.
    std::string emptyPath = importtest::WriteTemp(dir, {}, "empty.raw");
    // An empty file and a missing one must stay distinguishable: length 0 for the first, null for
    // the second.
    s.reset(raw.Load(emptyPath.c_str()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetLength(), 0u);
    std::string missing = dir.file("missing.raw");
    EXPECT_FALSE(raw.Probe(missing.c_str()));
    EXPECT_EQ(raw.Load(missing.c_str()), nullptr);
}

TEST(IffImport, AcceptsNothingAndLoadsAsRaw) {
    rivtest::TempDir dir;
    Bytes iff;
    iff.raw("FORM", 4).u32be(12).raw("8SVX", 4).raw("BODY", 4).u32be(0);
    std::string path = importtest::WriteTemp(dir, iff.vec(), "s.iff");
    IffImporter importer;
    EXPECT_FALSE(importer.Probe(path.c_str()));
    std::unique_ptr<Sample> s(importer.Load(path.c_str()));
    ASSERT_NE(s, nullptr);
    // The length equals the file size, 20 bytes, so the IFF header is loaded as sound as well. The
    // first value is therefore the letter F of FORM.
    EXPECT_EQ(s->GetLength(), iff.size());
    EXPECT_EQ(s->GetData()[0], 'F' * 256);
    // The player's order: WAV declines, IFF declines, raw takes it.
    WavImporter wav;
    RawSampleImporter raw;
    // The raw importer accepts this file as it accepts plain text, so it has to be asked last or
    // the others would never get a turn.
    EXPECT_FALSE(wav.Probe(path.c_str()));
    EXPECT_TRUE(raw.Probe(path.c_str()));
}
