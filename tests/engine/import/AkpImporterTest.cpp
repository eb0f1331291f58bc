// AKP programs: key groups whose zones load WAV files from the program's folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/import/AkpImporter.h"
#include "engine/model/Instrument.h"
#include "tests/engine/import/InstrumentFileWriters.h"

using namespace instwrite;

namespace {

// A program and its WAV files in one fresh folder.
struct ProgramFolder {
    rivtest::TempDir dir;
    void Wav(const std::string& name, const ByteVec& bytes) { rivtest::WriteFileBytes(dir.file(name), bytes); }
    // Writes the program next to the WAV files and imports it by path, because the importer looks
    // for samples in the program's folder. WAV files must therefore be written before this call.
    std::unique_ptr<LoadedInstrument> Load(const AkpProgram& program, const std::string& name = "prog.akp") {
        std::string path = dir.file(name);
        rivtest::WriteFileBytes(path, program.Build());
        return LoadPath<AkpImporter>(path);
    }
};

AkpZone NamedZone(const std::string& name) {
    AkpZone z;
    z.name = name;
    return z;
}

// Replaces whatever zones the group had. Key range, envelope and group tuning come from the group,
// the rest from the zone.
AkpProgram OneZone(const AkpZone& zone, AkpKeyGroup group = {}) {
    group.zones = {zone};
    AkpProgram p;
    p.groups = {group};
    return p;
}

// Eight values: the loop test relies on that count as the limit for a loop end, and reads them as
// four frames when the file is stereo.
const std::vector<int16_t> kValues{0, 100, 200, 300, 400, 500, 600, 700};

}  // namespace

TEST(AkpImport, ProbeWantsRiffAndAprg) {
    ProgramFolder f;
    AkpProgram p;
    EXPECT_TRUE(f.Load(p)->probed);
    // One letter off in the form type is enough for the probe to refuse the file, and then no
    // instrument is made.
    p.form = "APRH";
    auto other = f.Load(p);
    EXPECT_FALSE(other->probed);
    EXPECT_EQ(other->instrument, nullptr);
    // These 8 bytes end before the form type, so the probe has to cope with a header that stops
    // short.
    EXPECT_FALSE(LoadBytes<AkpImporter>(Bytes().str("RIFF", 4).u32(4).vec())->probed);
    AkpImporter importer;
    // Called without a probe, on a path that doesn't exist: the result is null.
    EXPECT_EQ(importer.Load("/nonexistent/folder/p.akp"), nullptr);
}

TEST(AkpImport, ZoneSamplesComeFromTheProgramsFolderByNameIgnoringCase) {
    ProgramFolder f;
    f.Wav("kick.wav", WavFile(8363, kValues));
    AkpKeyGroup g;
    g.lowNote = 36;
    g.highNote = 40;
    g.zones = {NamedZone(""), NamedZone("KICK")};
    g.zones[1].lowVelocity = 10;
    g.zones[1].highVelocity = 90;
    AkpProgram p;
    p.groups = {g};
    std::string path = f.dir.file("drums.akp");
    rivtest::WriteFileBytes(path, p.Build());
    auto loaded = LoadPath<AkpImporter>(path);
    ASSERT_NE(loaded->instrument, nullptr);
    const Instrument& ins = *loaded->instrument;
    EXPECT_STREQ(ins.GetName(), path.c_str());  // the path as given
    // The empty zone is skipped without taking a slot.
    const Sample* kick = ins.GetSample(0);
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(ins.GetSample(1), nullptr);
    EXPECT_EQ(ins.GetNumSamples(), 1);
    // The sample takes the name as the zone spells it, not as the file "kick.wav" does.
    EXPECT_STREQ(kick->GetName(), "KICK");
    EXPECT_EQ(kick->GetVolume(), 128);
    EXPECT_EQ(kick->GetLength(), kValues.size());
    // Both ends of the ranges belong to them: keys 36 and 40 and velocities 10 and 90 find the
    // sample, while 35, 41, 9 and 91 find none.
    for (int key : {36, 38, 40}) {
        EXPECT_EQ(ZoneSample(ins, key, 10), 0) << key;
        EXPECT_EQ(ZoneSample(ins, key, 90), 0) << key;
        EXPECT_EQ(ZoneSample(ins, key, 91), -1) << key;
        EXPECT_EQ(ZoneSample(ins, key, 9), -1) << key;
    }
    EXPECT_EQ(ZoneSample(ins, 35), -1);
    EXPECT_EQ(ZoneSample(ins, 41), -1);
    EXPECT_EQ(loaded->context.count, 0u);
}

// The note is 48 minus the unity note plus the zone's and group's semitones: 48 - 60 + 3 - 2 =
// -11. A rate above 8363 Hz adds its distance in semitones: 44100 Hz is about 28.78 higher, so -12
// becomes 16.78, stored as note 16 and 0.78 * 128, or 100, of fine tune.
TEST(AkpImport, TuningFromTheWavRateUnityNoteAndTunes) {
    const struct {
        uint32_t rate, unity;
        int8_t zoneSemi, zoneFine, groupSemi, groupFine;
        int relNote, fineTune;
    } cases[] = {
        {8363, 60, 0, 0, 0, 0, -12, 0},
        {8363, 48, 0, 0, 0, 0, 0, 0},
        {8363, 60, 3, 0, -2, 0, -11, 0},
        {44100, 60, 0, 0, 0, 0, 16, 100},     // x = 4914.2: n 76, finetune 100
        {44100, 60, 0, 50, 0, 0, 17, 23},     // 150 folds up a semitone
        {8363, 60, 0, -100, 0, -50, -13, -23},  // -150 folds down
        {8363, 200, 0, 0, 0, 0, -12, 0},      // no MIDI note: as 60
        {0, 60, 0, 0, 0, 0, -12, 0},          // no rate: no rate tuning
    };
    for (const auto& c : cases) {
        ProgramFolder f;
        f.Wav("S.WAV", WavFile(c.rate, kValues, c.unity));
        AkpZone z = NamedZone("S");
        z.semitone = c.zoneSemi;
        z.fineTune = c.zoneFine;
        AkpKeyGroup g;
        g.semitone = c.groupSemi;
        // Zone and group fine tune are added to the one from the rate. A sum beyond 127 is folded
        // by 127 with a step of one semitone: 100 + 50 = 150 becomes 23 and note 16 becomes 17;
        // -100 - 50 becomes -23 and note -12 becomes -13.
        g.fineTune = c.groupFine;
        auto loaded = f.Load(OneZone(z, g));
        ASSERT_NE(loaded->instrument, nullptr);
        const Sample* s = loaded->instrument->GetSample(0);
        ASSERT_NE(s, nullptr) << c.rate;
        EXPECT_EQ(s->GetRelativeNote(), c.relNote) << c.rate << " " << c.unity << " " << int(c.zoneFine);
        EXPECT_EQ(s->GetFineTune(), c.fineTune) << c.rate << " " << c.unity << " " << int(c.zoneFine);
    }
}

// Times do not grow evenly: attack 20 gives 4 and attack 100 gives 500, which agrees with the cube
// divided by 2000. Release works downwards from 4095: 50 takes off 512 and leaves 3583, while 100
// and 255 stop at the lowest fade-out, 50.
TEST(AkpImport, EnvelopeAndFadeOutFromTheKeyGroupTimes) {
    const struct {
        uint8_t attack, decay, release;
        uint16_t x1, x2;
        uint16_t fadeOut;
    } cases[] = {
        {0, 0, 0, 0, 0, 4095},
        {100, 0, 100, 420, 420, 50},  // 500 held at 420
        {20, 0, 50, 4, 4, 3583},
        {20, 20, 0, 4, 8, 4095},
        {100, 100, 255, 420, 420, 50},
        {255, 255, 255, 420, 420, 50},
    };
    for (const auto& c : cases) {
        ProgramFolder f;
        f.Wav("S.WAV", WavFile(8363, kValues));
        AkpKeyGroup g;
        g.attack = c.attack;
        g.decay = c.decay;
        g.release = c.release;
        auto loaded = f.Load(OneZone(NamedZone("S"), g));
        ASSERT_NE(loaded->instrument, nullptr);
        const Envelope* env = loaded->instrument->GetEnvelope(kEnvVolume, 0);
        EXPECT_TRUE(env->IsRealTime());
        EXPECT_TRUE(env->IsEnabled());
        ASSERT_EQ(env->GetPointCount(), 4);
        EXPECT_EQ(env->GetPoint(0)->x, 0);
        EXPECT_EQ(env->GetPoint(0)->y, 0);
        EXPECT_EQ(env->GetPoint(1)->x, c.x1) << int(c.attack);
        EXPECT_EQ(env->GetPoint(1)->y, 64);
        // The decay starts where the attack ends, so 20 and 20 give 4 and 8. With both at 100 this
        // point is also held at 420.
        EXPECT_EQ(env->GetPoint(2)->x, c.x2) << int(c.attack) << " " << int(c.decay);
        // The last two points share one position, and the sustain sits on the last, so a held note
        // stays at 64.
        EXPECT_EQ(env->GetPoint(3)->x, c.x2);
        EXPECT_EQ(env->GetPoint(3)->y, 64);
        EXPECT_TRUE(env->IsSustainOn());
        EXPECT_EQ(env->GetSustainPoint(), 3);
        EXPECT_FALSE(env->IsLoopOn());
        EXPECT_EQ(loaded->instrument->GetFadeOut(), c.fadeOut) << int(c.release);
    }
}

TEST(AkpImport, OnlyTheFirstEnvelopeOfAKeyGroupCounts) {
    ProgramFolder f;
    f.Wav("S.WAV", WavFile(8363, kValues));
    AkpKeyGroup g;
    g.attack = 20;
    Bytes filterEnv;
    // The second byte is the attack. At 100 it would move point 1 to 420, so the 4 expected below
    // can only come from the first envelope.
    filterEnv.u8(1).u8(100).fill(0, 16);
    g.zones = {NamedZone("S")};
    AkpProgram p;
    p.groups = {g};
    // A second "env " (the filter envelope) after the first.
    ByteVec kgrp = g.Build();
    ByteVec second = RiffChunk("env ", filterEnv.vec());
    Bytes body;
    // The first 8 bytes are the chunk's id and size. They are left off, so that RiffChunk can
    // write a new size that covers both envelopes.
    body.raw(kgrp.data() + 8, kgrp.size() - 8);
    Append(body, second);
    // The group is already inside the chunk built by hand; left in the list as well, it would be
    // written a second time.
    p.groups.clear();
    p.before = {RiffChunk("kgrp", body.vec())};
    auto loaded = f.Load(p);
    ASSERT_NE(loaded->instrument, nullptr);
    EXPECT_EQ(loaded->instrument->GetEnvelope(kEnvVolume, 0)->GetPoint(1)->x, 4);
}

// The pan runs from -50 to 50 around a centre of 128: 25 gives 128 + 25 * 128 / 50 = 192. 50 would
// give 256 and is held at 255, and values beyond the range, such as -128 and 127, end at 0 and
// 255.
TEST(AkpImport, PanningFromTheZonePan) {
    const struct {
        int8_t pan;
        uint8_t panning;
    } cases[] = {{-50, 0}, {0, 128}, {50, 255}, {25, 192}, {-25, 64}, {-128, 0}, {127, 255}};
    for (const auto& c : cases) {
        ProgramFolder f;
        f.Wav("S.WAV", WavFile(8363, kValues));
        AkpZone z = NamedZone("S");
        z.pan = c.pan;
        auto loaded = f.Load(OneZone(z));
        ASSERT_NE(loaded->instrument, nullptr);
        EXPECT_EQ(loaded->instrument->GetSample(0)->GetPanning(), c.panning) << int(c.pan);
    }
}

// The zone's mode decides whether the sample loops, and the WAV file supplies the points. Modes 0
// and 1 leave the loop type at none but still store the points 2 and 6.
TEST(AkpImport, PlaybackModesAndWavLoops) {
    using Loops = std::vector<std::pair<uint32_t, uint32_t>>;
    const struct {
        uint8_t mode;
        Loops loops;
        uint16_t channels;
        uint8_t type;
        uint32_t start, end;
    } cases[] = {
        {2, {{2, 6}}, 1, kLoopForward, 2, 6},
        {3, {{2, 6}}, 1, kLoopForward, 2, 6},
        {4, {{2, 6}}, 1, kLoopForward, 2, 6},
        {6, {{2, 6}}, 1, kLoopForward, 2, 6},
        {4, {}, 1, kLoopNone, 0, 0},  // no WAV loop: mode 4 sets none
        {0, {{2, 6}}, 1, kLoopNone, 2, 6},
        {1, {{2, 6}}, 1, kLoopNone, 2, 6},
        {2, {{1, 3}}, 2, kLoopForward, 2, 6},  // frames x channels
        {2, {{1, 99}}, 1, kLoopForward, 1, 8},  // held inside the values
    };
    for (const auto& c : cases) {
        ProgramFolder f;
        // WAV loops count frames while the sample counts single values, so in the stereo row
        // frames 1 to 3 become 2 to 6. An end of 99 is cut to 8, the number of values.
        f.Wav("S.WAV", WavFile(8363, kValues, 60, c.loops, c.channels));
        AkpZone z = NamedZone("S");
        z.mode = c.mode;
        auto loaded = f.Load(OneZone(z));
        ASSERT_NE(loaded->instrument, nullptr);
        Sample* s = loaded->instrument->GetSample(0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetLoopType(), c.type) << int(c.mode);
        EXPECT_EQ(s->GetLoopStart(), c.start) << int(c.mode);
        EXPECT_EQ(s->GetLoopEnd(), c.end) << int(c.mode);
    }
}

TEST(AkpImport, MissingOrUnreadableSamplesKeepTheirSlotAndKeys) {
    ProgramFolder f;
    f.Wav("B.WAV", WavFile(8363, kValues));
    f.Wav("C.WAV", Bytes().str("not a wave file", 16).vec());
    // D is a WAV file by its structure, but its format tag is 3 with 32 bits; the importer refuses
    // it and reports it as compressed.
    f.Wav("D.WAV", modwrite::Wav({RiffChunk("fmt ", modwrite::FmtBody(3, 1, 8363, 32))}));
    AkpKeyGroup low, high;
    low.lowNote = 0;
    low.highNote = 59;
    low.zones = {NamedZone("A"), NamedZone("C"), NamedZone("D")};
    high.lowNote = 60;
    high.highNote = 127;
    high.zones = {NamedZone("B")};
    AkpProgram p;
    p.groups = {low, high};
    auto loaded = f.Load(p);
    ASSERT_NE(loaded->instrument, nullptr);
    const Instrument& ins = *loaded->instrument;
    // A has no file, C is not a WAV file and D has a refused format. Each still uses up a slot,
    // which is why B lands in slot 3.
    for (int slot : {0, 1, 2}) EXPECT_EQ(ins.GetSample(slot), nullptr) << slot;
    ASSERT_NE(ins.GetSample(3), nullptr);
    EXPECT_STREQ(ins.GetSample(3)->GetName(), "B");
    EXPECT_EQ(ins.GetZoneLayerCount(10, 64), 3);  // three layers: slots 0, 1, 2
    // The arguments are key, layer and velocity: the third layer on key 10 still points at slot 2
    // although that slot holds no sample.
    EXPECT_EQ(ins.GetZoneSample(10, 2, 64), 2);
    EXPECT_EQ(ZoneSample(ins, 60), 3);
    // Counts slots including the three empty ones, so this is 4 with just one sample loaded.
    EXPECT_EQ(ins.GetNumSamples(), 4);
    EXPECT_TRUE(loaded->HasMessage("A.WAV not found"));
    EXPECT_TRUE(loaded->HasMessage("C.WAV is not a WAV file"));
    EXPECT_TRUE(loaded->HasMessage("D.WAV: compressed"));
}

TEST(AkpImport, NamesWithAPathAreNotFollowed) {
    ProgramFolder f;
    std::filesystem::create_directory(f.dir.file("sub"));
    f.Wav("sub/KICK.WAV", WavFile(8363, kValues));
    // With a copy in both places, following the path or cutting it down to the bare name would
    // each find a file. An empty slot shows that neither was done.
    f.Wav("KICK.WAV", WavFile(8363, kValues));
    for (const char* name : {"sub/KICK", "sub\\KICK", "../x/KICK", "/tmp/KICK"}) {
        auto loaded = f.Load(OneZone(NamedZone(name)));
        ASSERT_NE(loaded->instrument, nullptr);
        EXPECT_EQ(loaded->instrument->GetSample(0), nullptr) << name;
        EXPECT_EQ(ZoneSample(*loaded->instrument, 60), 0) << name;  // the slot is kept
        EXPECT_TRUE(loaded->HasMessage("names a folder")) << name;
    }
}

TEST(AkpImport, TwentyCharacterNamesGetTheirTerminator) {
    ProgramFolder f;
    const std::string name = "ABCDEFGHIJKLMNOPQRST";
    // Twenty characters fill the name field to its end and leave no room for a zero byte, so the
    // importer has to add its own.
    f.Wav(name + ".wav", WavFile(8363, kValues));
    AkpZone z = NamedZone(name);
    // The byte after the name field is not part of the name.
    AkpProgram p = OneZone(z);
    auto loaded = f.Load(p);
    ASSERT_NE(loaded->instrument, nullptr);
    ASSERT_NE(loaded->instrument->GetSample(0), nullptr);
    EXPECT_STREQ(loaded->instrument->GetSample(0)->GetName(), name.c_str());
}

TEST(AkpImport, MoreThanSixteenZonesKeepTheFirstSixteenAndSaySo) {
    ProgramFolder f;
    f.Wav("S.WAV", WavFile(8363, kValues));
    AkpProgram p;
    for (int k = 0; k < 20; ++k) {
        AkpKeyGroup g;
        // One key per zone, so the checks below can tell from the key which zone was kept.
        g.lowNote = int8_t(k);
        g.highNote = int8_t(k);
        g.zones = {NamedZone("S")};
        p.groups.push_back(g);
    }
    auto loaded = f.Load(p);
    ASSERT_NE(loaded->instrument, nullptr);
    const Instrument& ins = *loaded->instrument;
    EXPECT_EQ(ins.GetNumSamples(), 16);
    for (int k = 0; k < 16; ++k) {
        EXPECT_NE(ins.GetSample(k), nullptr) << k;
        EXPECT_EQ(ZoneSample(ins, k), k);
    }
    for (int k = 16; k < 20; ++k) {
        EXPECT_EQ(ins.GetSample(k), nullptr) << k;
        // Zones after the sixteenth get neither a slot nor a key. That differs from a zone whose
        // file is not found, which keeps both.
        EXPECT_EQ(ZoneSample(ins, k), -1) << k;
    }
    EXPECT_TRUE(loaded->HasMessage("first 16 of its 20 zones"));
}

TEST(AkpImport, KeyRangesTrackingAndZonesBeforeALocation) {
    ProgramFolder f;
    f.Wav("S.WAV", WavFile(8363, kValues));
    AkpKeyGroup noLocation;
    // Without a location the importer has no key range for the zone that follows, so it must leave
    // the zone out.
    noLocation.withLocation = false;
    noLocation.zones = {NamedZone("S")};
    AkpKeyGroup fixed;
    fixed.lowNote = -5;  // keys below 0 take no zone
    fixed.highNote = 3;
    fixed.zones = {NamedZone("S")};
    // Tracking 0 makes each key of the range play at the same pitch, which the importer stores per
    // key in m_aFixedPitch.
    fixed.zones[0].tracking = 0;
    AkpKeyGroup tracked;
    tracked.lowNote = 100;
    tracked.highNote = 127;
    tracked.zones = {NamedZone("S")};
    AkpProgram p;
    p.groups = {noLocation, fixed, tracked};
    auto loaded = f.Load(p);
    ASSERT_NE(loaded->instrument, nullptr);
    const Instrument& ins = *loaded->instrument;
    // The zone without a location took no slot.
    EXPECT_EQ(ZoneSample(ins, 0), 0);
    EXPECT_EQ(ZoneSample(ins, 3), 0);
    EXPECT_EQ(ZoneSample(ins, 4), -1);
    // Slot 1, because the fixed group took slot 0 and the zone without a location took none.
    EXPECT_EQ(ZoneSample(ins, 127), 1);
    // The range of -5 to 3 is cut to keys 0 to 3. Keys 4 and 100 stay at 0, so the mark does not
    // spread beyond the group that set it.
    for (int key = 0; key <= 3; ++key) EXPECT_EQ(ins.m_aFixedPitch[key], 1) << key;
    EXPECT_EQ(ins.m_aFixedPitch[4], 0);
    EXPECT_EQ(ins.m_aFixedPitch[100], 0);
}

TEST(AkpImport, MalformedChunks) {
    ProgramFolder f;
    f.Wav("S.WAV", WavFile(8363, kValues));
    AkpKeyGroup good;
    good.lowNote = 60;
    good.highNote = 60;
    good.zones = {NamedZone("S")};
    // Sub-chunks too short for their records end their key group.
    AkpKeyGroup shortLocation = good;
    shortLocation.withLocation = false;
    // Eight bytes are too few for a location. Reading stops there, so the good zone behind it is
    // not taken either.
    shortLocation.before = {RiffChunk("kloc", ByteVec(8, 0))};
    AkpKeyGroup shortZone = good;
    shortZone.zones.clear();
    // This location is long enough, with 1 as both low and high key, so it is the 40-byte zone
    // that ends the group. Key 1 must then find nothing.
    shortZone.before = {RiffChunk("kloc", Bytes().fill(0, 4).u8(1).u8(1).fill(0, 10).vec()),
                        RiffChunk("zone", ByteVec(40, 'S'))};
    // Unknown chunks are skipped by their size.
    AkpKeyGroup unknown = good;
    unknown.lowNote = 61;
    unknown.highNote = 61;
    // One skipped chunk has content and one has size 0, so stepping over a chunk has to work for
    // both.
    unknown.before = {RiffChunk("filt", ByteVec(10, 7)), RiffChunk("zzzz", ByteVec(0))};
    AkpProgram p;
    p.before = {RiffChunk("out ", ByteVec(8, 1)), RiffChunk("tune", ByteVec(22, 2))};
    p.groups = {shortLocation, shortZone, unknown, good};
    // The last key group declares more bytes than the file holds.
    p.groups.back().declaredSize = 100000;
    auto loaded = f.Load(p);
    ASSERT_NE(loaded->instrument, nullptr);
    const Instrument& ins = *loaded->instrument;
    EXPECT_EQ(ZoneSample(ins, 1), -1);
    // Key 61 gets slot 0 and key 60 slot 1: the two broken groups before them used up no slots.
    EXPECT_EQ(ZoneSample(ins, 61), 0);
    EXPECT_EQ(ZoneSample(ins, 60), 1);
    EXPECT_EQ(ins.GetNumSamples(), 2);

    // Every cut of the program loads something or nothing, never past the file.
    ByteVec whole = p.Build();
    // Steps of 7 cut the file at varying places inside headers and records, from an empty file
    // upwards.
    for (size_t size = 0; size <= whole.size(); size += 7) {
        ByteVec part(whole.begin(), whole.begin() + long(size));
        std::unique_ptr<LoadedInstrument> cut;
        {
            std::string path = f.dir.file("cut.akp");
            rivtest::WriteFileBytes(path, part);
            cut = LoadPath<AkpImporter>(path);
        }
        // An instrument from a cut file may lack zones, but it still has to go through Validate
        // without trouble.
        if (cut->instrument) cut->instrument->Validate();
        // Twelve bytes hold the RIFF id, the size and the form type. From there on an instrument
        // is made, even if no key group follows.
        EXPECT_EQ(cut->instrument != nullptr, size >= 12) << size;
    }
}
