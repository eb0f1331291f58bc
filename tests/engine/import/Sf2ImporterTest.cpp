// SoundFont 2 banks: the first instrument's zones and the samples they play.
#include <gtest/gtest.h>

#include "engine/import/Sf2Importer.h"
#include "engine/model/Instrument.h"
#include "tests/engine/import/InstrumentFileWriters.h"

using namespace instwrite;

namespace {

// Builds small SoundFont 2 banks in memory, loads their bytes through Sf2Importer and checks the
// instrument that comes out: zones per key, sample data, tuning, envelope, fade-out, panning and
// loops. A test fills an Sf2Bank by hand or through OneZone and changes the fields under test;
// Build then lays out the bytes, so changes have to come before it. The loaded result carries the
// probe's answer, the instrument, which is null when loading failed, and the messages for the
// user. The last tests damage or shorten the bytes and check that sample slots and loops stay
// within bounds.
std::vector<int16_t> Ramp(int n, int step = 10) {
    std::vector<int16_t> v;
    for (int i = 0; i < n; ++i) v.push_back(int16_t(i * step));
    return v;
}

// A bank whose first instrument has one zone over all keys playing one sample.
Sf2Bank OneZone(std::vector<Sf2Gen> gens = {}, uint32_t rate = 44100, uint8_t root = 60) {
    Sf2Bank bank;
    Sf2SampleHeader& h = bank.AddSample("tone", Ramp(100));
    h.rate = rate;
    h.rootKey = root;
    // Loop points in a sample header are positions in the bank's shared pool, not in the sample,
    // so h.start is added. Counted from the sample's own start the loop is 10..90 of 100 values.
    h.loopStart = h.start + 10;
    h.loopEnd = h.start + 90;
    // The sample id has to be the last generator of a zone, so both defaults go behind what the
    // caller passed. With nothing passed, the key range fills bytes 0 to 3 of the generator table
    // and the sample id bytes 4 to 7; DamagedTables writes to those offsets.
    gens.push_back({gen::kKeyRange, Range(0, 127)});
    gens.push_back({gen::kSampleId, 0});
    bank.instruments = {{gens}};
    return bank;
}

std::unique_ptr<LoadedInstrument> Load(const Sf2Bank& bank) {
    auto loaded = LoadBytes<Sf2Importer>(bank.Build(), "bank.sf2");
    // A refused probe fails the test here but does not end it, so the caller still gets the result
    // and can look at its instrument and messages.
    EXPECT_TRUE(loaded->probed);
    return loaded;
}

}  // namespace

TEST(Sf2Import, ProbeWantsRiffAndSfbk) {
    EXPECT_TRUE(LoadBytes<Sf2Importer>(OneZone().Build())->probed);
    // RIFF is a container shared by many formats, and the form name in bytes 8 to 11 tells them
    // apart. A WAVE file has to be refused although its first four bytes match, and a file of four
    // bytes ends before any form name.
    auto wave = LoadBytes<Sf2Importer>(Bytes().str("RIFF", 4).u32(4).str("WAVE", 4).vec());
    EXPECT_FALSE(wave->probed);
    EXPECT_EQ(wave->instrument, nullptr);
    EXPECT_FALSE(LoadBytes<Sf2Importer>(Bytes().str("RIFF", 4).vec())->probed);
    Sf2Importer importer;
    EXPECT_FALSE(importer.Probe("/nonexistent/folder/b.sf2"));
    // Load is called here without a successful probe, so it has to cope by itself with a file that
    // cannot be opened.
    EXPECT_EQ(importer.Load("/nonexistent/folder/b.sf2"), nullptr);
}

TEST(Sf2Import, ThreeZonesCoverTheirKeys) {
    Sf2Bank bank;
    bank.name = "three";
    for (const char* n : {"low", "mid", "high"}) bank.AddSample(n, Ramp(50));
    bank.instruments = {{
        {{gen::kKeyRange, Range(0, 47)}, {gen::kSampleId, 0}},
        {{gen::kKeyRange, Range(48, 71)}, {gen::kSampleId, 1}},
        {{gen::kKeyRange, Range(72, 127)}, {gen::kSampleId, 2}},
    }};
    // A second instrument is not imported.
    bank.instruments.push_back({{{gen::kKeyRange, Range(0, 127)}, {gen::kSampleId, 2}}});
    auto loaded = Load(bank);
    ASSERT_NE(loaded->instrument, nullptr);
    const Instrument& ins = *loaded->instrument;
    EXPECT_STREQ(ins.GetName(), "three");
    // Going through all 128 keys catches a gap or an overlap at the borders 47/48 and 71/72: a gap
    // gives a count of 0, an overlap a count of 2. The count is asserted first because zone 0 of
    // the key is dereferenced right after.
    for (int key = 0; key < 128; ++key) {
        int want = key < 48 ? 0 : (key < 72 ? 1 : 2);
        ASSERT_EQ(ins.GetZoneCount(key), 1) << key;
        EXPECT_EQ(ins.GetZone(key, 0)->m_nLow, 0);
        EXPECT_EQ(ins.GetZone(key, 0)->m_nHigh, 127);
        EXPECT_EQ(ZoneSample(ins, key, 0), want) << key;
    }
    ASSERT_EQ(ins.GetNumSamples(), 3);
    EXPECT_STREQ(ins.GetSample(1)->GetName(), "mid");
    EXPECT_EQ(ins.GetSample(1)->GetLength(), 50u);
    // Ramp(50) ends with 49 * 10 = 490, so the 16-bit values arrive unscaled.
    EXPECT_EQ(ins.GetSample(1)->GetData()[49], 490);
    EXPECT_EQ(ins.GetSample(1)->GetVolume(), 128);
    EXPECT_EQ(loaded->context.count, 0u);
}

// The expected pitch is 12 * log2(rate / 8363) + 48 - root + coarse semitones, split into whole
// notes and 128ths. For 44100 Hz and root 60 that is 28.78 + 48 - 60 = 16.78, so the relative note
// is 16 and the fine tune 0.78 * 128 = 100. At 8363 Hz and root 48 nothing is left to correct.
TEST(Sf2Import, TuningFromRateRootKeyAndCoarseTune) {
    const struct {
        uint32_t rate;
        uint8_t root;
        int coarse;
        int relNote, fineTune;
        bool message;
    } cases[] = {
        {44100, 60, 0, 16, 100, false},  // n = 76
        {8363, 48, 0, 0, 0, false},
        {8363, 60, 12, 0, 0, false},
        {22050, 60, -3, 1, 100, false},
        {44100, 255, 0, 16, 100, false},  // unpitched: as 60
        {44100, 200, 0, 16, 100, false},  // past the note range: as 60
        {44100, 0, 0, 76, 100, false},
        {0, 60, 0, 16, 100, true},  // no rate: 44100 Hz taken
        {0xFFFFFFFF, 0, 0, 95, 0, false},  // held at 95
        {1, 127, -120, -96, 0, false},  // held at -96
    };
    for (const auto& c : cases) {
        auto loaded = Load(OneZone({{gen::kCoarseTune, Amount(c.coarse)}}, c.rate, c.root));
        ASSERT_NE(loaded->instrument, nullptr);
        const Sample* s = loaded->instrument->GetSample(0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetRelativeNote(), c.relNote) << c.rate << " " << int(c.root) << " " << c.coarse;
        // The two extreme rates push the note out of -96..95, at about 275 and -355 semitones.
        // What remains as fine tune once the note is held at a limit is left open here.
        if (c.rate != 0xFFFFFFFF && c.rate != 1) {
            EXPECT_EQ(s->GetFineTune(), c.fineTune) << c.rate << " " << int(c.root);
        }
        EXPECT_EQ(loaded->HasMessage("no sample rate"), c.message) << c.rate;
    }
}

// Times are in timecents, 2^(t / 1200) seconds, and the envelope counts 50 steps to the second: 0
// is 1 s or 50 steps, 1200 is 2 s or 100, 2400 is 4 s or 200. The default of -12000 is about a
// millisecond and rounds to 0. Each point adds its stage to the one before, so delay 2400, attack
// 2400 and hold 0 give 200, 400 and 450, the last held at 420.
TEST(Sf2Import, VolumeEnvelopeFromTimecents) {
    const int kDefault = -12000;
    const struct {
        int delay, attack, hold, sustain;
        uint16_t x1, x2, x3;
    } cases[] = {
        {kDefault, kDefault, kDefault, 0, 0, 0, 0},
        {kDefault, 0, kDefault, 0, 0, 50, 50},
        {2400, kDefault, kDefault, 0, 200, 200, 200},
        {2400, 2400, 0, 100, 200, 400, 420},  // the sum past 420 is held there
        {0, 0, 1200, 0, 50, 100, 100},       // sustain 0: no hold
        {0, 0, 1200, 10, 50, 100, 200},
        {32767, 32767, 32767, 1, 420, 420, 420},  // far beyond the range
        {-32768, -32768, -32768, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto loaded = Load(OneZone({{gen::kDelayVolEnv, Amount(c.delay)},
                                    {gen::kAttackVolEnv, Amount(c.attack)},
                                    {gen::kHoldVolEnv, Amount(c.hold)},
                                    {gen::kSustainVolEnv, Amount(c.sustain)}}));
        ASSERT_NE(loaded->instrument, nullptr);
        const Envelope* env = loaded->instrument->GetEnvelope(kEnvVolume, 0);
        EXPECT_TRUE(env->IsRealTime());
        EXPECT_TRUE(env->IsEnabled());
        ASSERT_EQ(env->GetPointCount(), 4);
        const uint16_t wantX[4] = {0, c.x1, c.x2, c.x3};
        // The level stays at 0 through the delay, climbs to 64 over the attack and keeps 64
        // through the hold. A zero-length stage puts two points on the same x, and the count is
        // still 4.
        const uint16_t wantY[4] = {0, 0, 64, 64};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(env->GetPoint(i)->x, wantX[i]) << c.delay << " " << c.attack << " " << c.hold << " " << i;
            EXPECT_EQ(env->GetPoint(i)->y, wantY[i]);
        }
        EXPECT_TRUE(env->IsSustainOn());
        // Sustaining on the last point keeps a held note at full level after the envelope has run
        // through; the decay to the bank's sustain level is not drawn as a further point.
        EXPECT_EQ(env->GetSustainPoint(), 3);
    }
}

// Release times are timecents as well: 0 is one second and 3986 about ten. A longer release needs
// a slower fade, so the value falls as the time grows, from 4094 for the shortest down to 80. It
// stays at 80 from ten seconds on, which keeps 32767 from reaching a fade-out of 0.
TEST(Sf2Import, FadeOutFromTheReleaseTime) {
    const struct {
        int release;
        uint16_t fadeOut;
    } cases[] = {{-12000, 4093}, {-32768, 4094}, {0, 2686}, {3986, 80}, {4000, 80}, {32767, 80}};
    for (const auto& c : cases) {
        auto loaded = Load(OneZone({{gen::kReleaseVolEnv, Amount(c.release)}}));
        ASSERT_NE(loaded->instrument, nullptr);
        EXPECT_EQ(loaded->instrument->GetFadeOut(), c.fadeOut) << c.release;
    }
    // Without a release generator: the default -12000.
    auto loaded = Load(OneZone());
    EXPECT_EQ(loaded->instrument->GetFadeOut(), 4093);
}

// The sample type in the header decides the panning: 2 is the right half of a pair at 255, 4 the
// left half at 0, and 1 is mono in the middle at 128.
TEST(Sf2Import, StereoPairsArePannedApart) {
    Sf2Bank bank;
    bank.AddSample("R", Ramp(20)).type = 2;
    bank.AddSample("L", Ramp(20)).type = 4;
    bank.AddSample("M", Ramp(20)).type = 1;
    // Bit 0x8000 marks a ROM sample. It has to be masked away before the type is compared, or this
    // right half would not be recognised as one.
    bank.AddSample("ROM R", Ramp(20)).type = 0x8002;
    bank.instruments = {{
        {{gen::kSampleId, 0}},
        {{gen::kSampleId, 1}},
        {{gen::kSampleId, 2}},
        {{gen::kSampleId, 3}},
    }};
    auto loaded = Load(bank);
    ASSERT_NE(loaded->instrument, nullptr);
    const Instrument& ins = *loaded->instrument;
    ASSERT_EQ(ins.GetNumSamples(), 4);
    EXPECT_EQ(ins.GetSample(0)->GetPanning(), 255);
    EXPECT_EQ(ins.GetSample(1)->GetPanning(), 0);
    EXPECT_EQ(ins.GetSample(2)->GetPanning(), 128);
    EXPECT_EQ(ins.GetSample(3)->GetPanning(), 255);
    // Zones without key ranges cover every key: four layers each.
    EXPECT_EQ(ins.GetZoneLayerCount(0, 64), 4);
    EXPECT_EQ(ins.GetZoneLayerCount(127, 64), 4);
}

// Modes 1 and 3 loop, 0 and 2 do not, yet a usable pair of loop points is kept even when the loop
// is off. Points are first made relative to the sample and then held inside its 100 values; a pair
// that is reversed or lies wholly outside leaves 0, 0 and no loop.
TEST(Sf2Import, LoopModeAndLoopPoints) {
    const struct {
        uint16_t mode;
        int64_t loopStart, loopEnd;  // relative to the sample's start
        uint8_t type;
        uint32_t start, end;
    } cases[] = {
        {1, 10, 90, kLoopForward, 10, 90},
        {3, 10, 90, kLoopForward, 10, 90},
        {0, 10, 90, kLoopNone, 10, 90},
        {2, 10, 90, kLoopNone, 10, 90},
        {1, 90, 10, kLoopNone, 0, 0},      // end before start: no loop points
        {1, 10, 5000, kLoopForward, 10, 100},  // held inside the values
        {1, -20, 50, kLoopForward, 0, 50},     // start before the sample
        {1, 200, 300, kLoopNone, 0, 0},         // entirely past the end
    };
    for (const auto& c : cases) {
        Sf2Bank bank;
        bank.AddSample("pad", Ramp(30));  // so the sample does not start at 0
        Sf2SampleHeader& h = bank.AddSample("loop", Ramp(100));
        // The sum is taken in 64 bits because the offset may be negative, then stored as the
        // header's unsigned 32-bit position. The 30 pad values in front leave room for the -20
        // case, which therefore tests a start inside the previous sample and not a wrapped number.
        h.loopStart = uint32_t(int64_t(h.start) + c.loopStart);
        h.loopEnd = uint32_t(int64_t(h.start) + c.loopEnd);
        bank.instruments = {{{{gen::kSampleModes, c.mode}, {gen::kSampleId, 1}}}};
        auto loaded = Load(bank);
        ASSERT_NE(loaded->instrument, nullptr);
        Sample* s = loaded->instrument->GetSample(0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetLength(), 100u);
        EXPECT_EQ(s->GetLoopType(), c.type) << c.mode << " " << c.loopStart << " " << c.loopEnd;
        EXPECT_EQ(s->GetLoopStart(), c.start) << c.loopStart << " " << c.loopEnd;
        EXPECT_EQ(s->GetLoopEnd(), c.end) << c.loopStart << " " << c.loopEnd;
    }
}

// Preset zones are matched to instrument zones by counting those that name instrument 0. The first
// gives 10..20 to zone 0, the one for instrument 1 is passed over, and 50..60 would go to zone 1,
// but that zone has a key range of its own. Zone 0 therefore plays keys 10..20 at velocities
// 0..63, and zone 1 plays keys 100..101 at 64..127.
TEST(Sf2Import, ZoneRangesFromThePresetAndVelocity) {
    Sf2Bank bank;
    bank.AddSample("a", Ramp(20));
    bank.AddSample("b", Ramp(20));
    // The preset gives instrument 0's zones their key ranges by position.
    bank.presetZones = {
        {{gen::kKeyRange, Range(10, 20)}, {gen::kInstrument, 0}},
        {{gen::kKeyRange, Range(30, 40)}, {gen::kInstrument, 1}},  // another instrument's
        {{gen::kKeyRange, Range(50, 60)}, {gen::kInstrument, 0}},
    };
    // The empty entry at the end is instrument 1, so the preset zone naming it refers to an
    // instrument that exists. The upper velocity of 200 lies past the scale and is to behave as
    // 127.
    bank.instruments = {{
        {{gen::kVelRange, Range(0, 63)}, {gen::kSampleId, 0}},
        {{gen::kKeyRange, Range(100, 101)}, {gen::kVelRange, Range(64, 200)}, {gen::kSampleId, 1}},
    }, {}};
    auto loaded = Load(bank);
    ASSERT_NE(loaded->instrument, nullptr);
    const Instrument& ins = *loaded->instrument;
    EXPECT_EQ(ZoneSample(ins, 9, 10), -1);
    EXPECT_EQ(ZoneSample(ins, 10, 10), 0);
    EXPECT_EQ(ZoneSample(ins, 20, 63), 0);
    EXPECT_EQ(ZoneSample(ins, 20, 64), -1);
    EXPECT_EQ(ZoneSample(ins, 21, 10), -1);
    EXPECT_EQ(ZoneSample(ins, 50, 10), -1);  // its own range stands for the second zone
    EXPECT_EQ(ZoneSample(ins, 100, 127), 1);
    EXPECT_EQ(ZoneSample(ins, 101, 64), 1);
    EXPECT_EQ(ZoneSample(ins, 101, 63), -1);
}

TEST(Sf2Import, ZonesPastTheCapAreLeftOutWithAMessage) {
    // Thousands of small zones, each over every key with a velocity range of its own.
    Sf2Bank bank;
    bank.AddSample("grain", Ramp(20));
    std::vector<Sf2Zone> zones;
    const int count = 4096;
    for (int i = 0; i < count; ++i) {
        // The low end walks through 0..127 and the range widens by one after each 128 zones: zone
        // 0 covers 0..1, zone 128 covers 0..2. Near the top, ranges are held at 127 and begin to
        // repeat.
        const int low = i % 128, high = std::min(127, low + 1 + i / 128);
        zones.push_back({{gen::kKeyRange, Range(0, 127)}, {gen::kVelRange, Range(low, high)}, {gen::kSampleId, 0}});
    }
    bank.instruments = {zones};
    auto loaded = LoadBytes<Sf2Importer>(bank.Build(), "grains.sf2");
    ASSERT_NE(loaded->instrument, nullptr);
    const Instrument& ins = *loaded->instrument;
    for (int key : {0, 64, 127}) {
        // Zones of the same velocity range share one entry of the key.
        EXPECT_LE(ins.GetZoneCount(key), int(Sf2Importer::kMaxZones)) << key;
        // The first 512 zones contain 9 repeated ranges: three each at low 126 and 127, two at 125
        // and one at 124. That leaves 503 distinct entries, so the count falls a little short of
        // the cap, and the margin of 16 allows for it.
        EXPECT_GT(ins.GetZoneCount(key), int(Sf2Importer::kMaxZones) - 16) << key;
        EXPECT_EQ(ZoneSample(ins, key, 0), 0) << "the first zones play";
    }
    EXPECT_TRUE(loaded->HasMessage("SF2: the instrument has 4096 zones; the 3584 past the first 512 were left out"));
}

// A scale tuning of 0 means the pitch does not follow the key, as for drums, and is kept as a flag
// per key. The flag has no middle state, so a scale of 50 counts as normal tracking.
TEST(Sf2Import, ScaleTuningZeroMarksKeysFixedPitch) {
    Sf2Bank bank;
    bank.AddSample("drum", Ramp(20));
    bank.instruments = {{
        {{gen::kKeyRange, Range(35, 36)}, {gen::kScaleTuning, 0}, {gen::kSampleId, 0}},
        {{gen::kKeyRange, Range(37, 38)}, {gen::kScaleTuning, 50}, {gen::kSampleId, 0}},
    }};
    auto loaded = Load(bank);
    ASSERT_NE(loaded->instrument, nullptr);
    const Instrument& ins = *loaded->instrument;
    EXPECT_EQ(ins.GetNumSamples(), 1);  // both zones play the one sample
    EXPECT_EQ(ins.m_aFixedPitch[35], 1);
    EXPECT_EQ(ins.m_aFixedPitch[36], 1);
    EXPECT_EQ(ins.m_aFixedPitch[37], 0);
    EXPECT_EQ(ZoneSample(ins, 38), 0);
}

// Ids 280 to 299 need more than eight bits: an id cut to its low byte would turn 280 into 24 and
// load a different sample. Samples get their slots in the order in which zones first use them, so
// zone k lands in slot k until all 16 are taken.
TEST(Sf2Import, SampleIdsPastTheLowByteAndTheSixteenSampleLimit) {
    Sf2Bank bank;
    // The single value in a sample equals its index in the bank, which lets the data show which
    // sample was really loaded.
    for (int k = 0; k < 300; ++k) bank.AddSample("s" + std::to_string(k), {int16_t(k)});
    std::vector<Sf2Zone> zones;
    // Zone k plays sample 280 + k on key k: 20 distinct samples.
    for (int k = 0; k < 20; ++k) zones.push_back({{gen::kKeyRange, Range(k, k)}, {gen::kSampleId, uint16_t(280 + k)}});
    bank.instruments = {zones};
    auto loaded = Load(bank);
    ASSERT_NE(loaded->instrument, nullptr);
    const Instrument& ins = *loaded->instrument;
    ASSERT_EQ(ins.GetNumSamples(), 16);
    for (int k = 0; k < 16; ++k) {
        ASSERT_NE(ins.GetSample(k), nullptr);
        EXPECT_EQ(ins.GetSample(k)->GetName(), "s" + std::to_string(280 + k));
        EXPECT_EQ(ins.GetSample(k)->GetData()[0], 280 + k);
        EXPECT_EQ(ZoneSample(ins, k), k);
    }
    // Zones whose sample found no slot are dropped, leaving their keys silent; they are not
    // redirected to some other sample.
    for (int k = 16; k < 20; ++k) EXPECT_EQ(ZoneSample(ins, k), -1) << k;
    EXPECT_TRUE(loaded->HasMessage("4 of the 20 zones were left out"));
}

TEST(Sf2Import, BankNames) {
    Sf2Bank bank = OneZone();
    bank.name = std::string(300, 'n');  // cut to what an instrument keeps
    auto loaded = Load(bank);
    ASSERT_NE(loaded->instrument, nullptr);
    EXPECT_EQ(std::string(loaded->instrument->GetName()), std::string(255, 'n'));

    bank.withName = false;  // the first instrument's own name stands in
    loaded = Load(bank);
    ASSERT_NE(loaded->instrument, nullptr);
    EXPECT_STREQ(loaded->instrument->GetName(), "instrument 0");
}

TEST(Sf2Import, CutShortBankNameLoadsNothing) {
    Sf2Bank bank = OneZone();
    bank.name = "short";
    ByteVec bytes = bank.Build();
    // Keep the file up to the middle of the INAM text.
    std::string text(bytes.begin(), bytes.end());
    size_t at = text.find("INAM");
    ASSERT_NE(at, std::string::npos);
    // The tag and the size field take 8 bytes, so 3 characters of the name remain while the size
    // still promises more. A name that runs past the end fails the load as a whole, unlike the
    // damaged tables further down, which still give an instrument.
    bytes.resize(at + 8 + 3);
    auto loaded = LoadBytes<Sf2Importer>(bytes);
    EXPECT_TRUE(loaded->probed);
    EXPECT_EQ(loaded->instrument, nullptr);
    EXPECT_TRUE(loaded->HasMessage("name is cut short"));
}

// Sample headers refer to the pool by position, so the importer must not need the pool to come
// before the tables. The last value, 99 * 10 = 990, shows that the right data was found.
TEST(Sf2Import, SampleDataAfterThePresetData) {
    Sf2Bank bank = OneZone();
    bank.sampleDataLast = true;
    auto loaded = Load(bank);
    ASSERT_NE(loaded->instrument, nullptr);
    const Sample* s = loaded->instrument->GetSample(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetLength(), 100u);
    EXPECT_EQ(s->GetData()[99], 990);
}

// A bank lacking its preset tables still loads, as a named instrument without zones. When the pool
// is missing instead, the header and zone remain, so the sample keeps its slot with length 0 and
// the user is told.
TEST(Sf2Import, BanksWithoutZones) {
    Sf2Bank bank = OneZone();
    bank.withPresetData = false;
    auto loaded = Load(bank);
    ASSERT_NE(loaded->instrument, nullptr);
    EXPECT_STREQ(loaded->instrument->GetName(), "test bank");
    EXPECT_EQ(loaded->instrument->GetNumSamples(), 0);
    EXPECT_EQ(loaded->instrument->GetZoneCount(60), 0);

    bank = OneZone();
    bank.pool.clear();  // no sample data at all
    loaded = Load(bank);
    ASSERT_NE(loaded->instrument, nullptr);
    ASSERT_NE(loaded->instrument->GetSample(0), nullptr);
    EXPECT_EQ(loaded->instrument->GetSample(0)->GetLength(), 0u);
    EXPECT_TRUE(loaded->HasMessage("no sample data"));
}

// Damaged tables: every index is checked against what it indexes.
TEST(Sf2Import, DamagedTables) {
    // Both helpers write little-endian and check the size first, since an edit may meet a table
    // too short for its offset.
    auto setU16 = [](ByteVec& b, size_t at, uint16_t v) {
        if (at + 2 <= b.size()) {
            b[at] = uint8_t(v);
            b[at + 1] = uint8_t(v >> 8);
        }
    };
    auto setU32 = [](ByteVec& b, size_t at, uint32_t v) {
        for (size_t i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = uint8_t(v >> (8 * i));
    };
    // The offsets follow the record layouts. An inst record is 22 bytes with its bag index at 20,
    // so 42 is the index in the closing record. An ibag record is 4 bytes and starts with its
    // generator index; igen holds pairs of 2-byte id and amount, so 6 is the sample number. In
    // shdr the start, end, loop start and loop end are at 20, 24, 28 and 32.
    const struct {
        const char* what;
        std::function<void(const std::string&, ByteVec&)> edit;
        int samples;       // samples loaded
        int zoneKey60;     // slot played at key 60
        // Null means that no particular message is looked for, not that there must be none.
        const char* message;
    } cases[] = {
        {"first bag past the bag list", [&](const std::string& id, ByteVec& b) { if (id == "inst") setU16(b, 20, 9000); }, 0, -1, "zone list is damaged"},
        {"end bag past the bag list", [&](const std::string& id, ByteVec& b) { if (id == "inst") setU16(b, 42, 9000); }, 0, -1, "zone list is damaged"},
        {"bags in reverse", [&](const std::string& id, ByteVec& b) { if (id == "inst") { setU16(b, 20, 1); setU16(b, 42, 0); } }, 0, -1, "zone list is damaged"},
        {"one instrument record", [&](const std::string& id, ByteVec& b) { if (id == "inst") b.resize(22); }, 0, -1, nullptr},
        {"no bags", [&](const std::string& id, ByteVec& b) { if (id == "ibag") b.clear(); }, 0, -1, "zone list is damaged"},
        {"generators in reverse", [&](const std::string& id, ByteVec& b) { if (id == "ibag") setU16(b, 0, 9); }, 0, -1, "generator list is damaged"},
        {"generator end past the list", [&](const std::string& id, ByteVec& b) { if (id == "ibag") setU16(b, 4, 60000); }, 1, 0, nullptr},
        {"generators cut off", [&](const std::string& id, ByteVec& b) { if (id == "igen") b.resize(6); }, 0, -1, nullptr},
        {"sample past the headers", [&](const std::string& id, ByteVec& b) { if (id == "igen") setU16(b, 6, 7); }, 0, -1, "samples the bank does not have"},
        {"the terminal sample", [&](const std::string& id, ByteVec& b) { if (id == "igen") setU16(b, 6, 1); }, 0, -1, "samples the bank does not have"},
        {"no sample headers", [&](const std::string& id, ByteVec& b) { if (id == "shdr") b.clear(); }, 0, -1, "samples the bank does not have"},
        {"sample end past the pool", [&](const std::string& id, ByteVec& b) { if (id == "shdr") setU32(b, 24, 0xFFFFFFF0); }, 1, 0, "outside the sample data"},
        {"sample start past its end", [&](const std::string& id, ByteVec& b) { if (id == "shdr") setU32(b, 20, 120); }, 1, 0, "outside the sample data"},
        {"sample start past the pool", [&](const std::string& id, ByteVec& b) { if (id == "shdr") { setU32(b, 20, 0x7FFFFFFF); setU32(b, 24, 0xFFFFFFFF); } }, 1, 0, "outside the sample data"},
        {"loop past everything", [&](const std::string& id, ByteVec& b) { if (id == "shdr") { setU32(b, 28, 0xFFFFFFF0); setU32(b, 32, 0xFFFFFFFF); } }, 1, 0, nullptr},
        {"odd-sized tables", [&](const std::string& id, ByteVec& b) { if (id != "phdr") b.push_back(0xEE); }, 1, 0, nullptr},
    };
    for (const auto& c : cases) {
        Sf2Bank bank = OneZone();
        // The edit is given the id of a table along with its bytes, so each case picks its own
        // table and leaves the others as built.
        bank.edit = c.edit;
        auto loaded = Load(bank);
        ASSERT_NE(loaded->instrument, nullptr) << c.what;
        Instrument& ins = *loaded->instrument;
        EXPECT_EQ(ins.GetNumSamples(), c.samples) << c.what;
        EXPECT_EQ(ZoneSample(ins, 60), c.zoneKey60) << c.what;
        if (c.message) {
            EXPECT_TRUE(loaded->HasMessage(c.message)) << c.what;
        }
        // Whatever the damage, 0 <= loop start <= loop end <= length has to hold for the samples
        // that were kept, because playback reads by these positions.
        for (int i = 0; i < ins.GetNumSamples(); ++i) {
            const Sample* s = ins.GetSample(i);
            ASSERT_NE(s, nullptr);
            EXPECT_LE(s->GetLoopEnd(), s->GetLength()) << c.what;
            EXPECT_LE(s->GetLoopStart(), s->GetLoopEnd()) << c.what;
        }
        ins.Validate();
    }
}

// The second sample and zone add records behind the first, so cuts also fall between records and
// in the middle of one. The step of 5 keeps the number of loads down while still reaching odd and
// even sizes.
TEST(Sf2Import, EveryCutOfABankLoadsWithinTheFile) {
    Sf2Bank bank = OneZone({{gen::kAttackVolEnv, Amount(1200)}});
    bank.AddSample("second", Ramp(30));
    bank.instruments[0].push_back({{gen::kKeyRange, Range(0, 10)}, {gen::kSampleId, 1}});
    ByteVec whole = bank.Build();
    for (size_t size = 0; size <= whole.size(); size += 5) {
        ByteVec part(whole.begin(), whole.begin() + long(size));
        auto loaded = LoadBytes<Sf2Importer>(part);
        // Either outcome is accepted: short cuts may be refused, but an instrument that does come
        // back has to keep its loops inside the data it holds.
        if (!loaded->instrument) continue;
        Instrument& ins = *loaded->instrument;
        for (int i = 0; i < ins.GetNumSamples(); ++i) {
            if (const Sample* s = ins.GetSample(i)) {
                EXPECT_LE(s->GetLoopEnd(), s->GetLength()) << size;
            }
        }
        ins.Validate();
    }
}
