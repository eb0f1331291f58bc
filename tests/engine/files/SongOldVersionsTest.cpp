// Files written in the older chunk versions, built field by field, load with
// the layouts of their versions.
#include "SongFileTestUtil.h"

using namespace songtest;

namespace {

// An instrument data body of the given version, without slot byte; every field
// the version holds gets a value that differs from the constructor's default.
// Version 6 adds the colour; subChunks false leaves the sub-chunk list open.
void InstrumentBody(ChunkBuilder& c, int v, bool subChunks = true) {
    // Values are appended in file order with no padding or field names, so each version branch
    // must write exactly the bytes of its layout. One byte too many or too few shifts every later
    // field. The matching expectations are in ExpectInstrumentOfVersion, and a value changed here
    // must be changed there too.
    Bytes& b = c.b;
    c.Str("V" + std::to_string(v));
    for (int note = 0; note < 128; ++note) {
        if (v < 5) {
            // Below version 5 a note holds just a sample index, which is expected to load as one
            // zone covering 0 to 127.
            b.u8(note % 4);
        } else {
            // From version 5 a note holds a zone list: one zone, two layers with samples note % 4
            // and 1, the range 0 to 100, then the note's fixed-pitch flag.
            b.u8(1).u8(2).u8(note % 4).u8(1).u8(0).u8(100).u8(note % 2);
        }
    }
    // The group byte packs the on flag in bit 0 and the group number above it: 7 is on with group
    // 3 (7 >> 1), and 1 is on with group 0. The u32 of zero has no expectation of its own; it
    // holds the place of its field.
    b.u16(500).u32(0).u8(1).u8(v >= 5 ? 7 : 1).u8(1);
    c.F32(0.5f);
    // Versions 1 and 2 have 4 and 12 bytes here that no expectation looks at. They are needed so
    // that the fields after them are read from the right offset.
    if (v == 1) b.u32(0);
    if (v == 2) b.u32(0).u16(0).u16(0).u32(0);
    if (v >= 3) {
        // A pan of -0.25 in the file is expected to load as 0.25, so the stored number and the one
        // in memory are on different scales.
        c.F32(-0.25f);
        // The cast stores -5 as its 16-bit two's complement, 0xFFFB, which has to come back as a
        // signed transpose. The 40 is the fine tune.
        b.u16(uint16_t(-5)).u16(40).u32(0);
    }
    if (v >= 2) {
        // The first 21 entries are rotated by one, so 0 maps to 1 and 20 maps to 0, and the rest
        // map to themselves. A reader that skipped the table would leave the identity map, which
        // is what version 1 expects.
        for (int i = 0; i < 64; ++i) b.u8(i < 21 ? (i + 1) % 21 : i);
    }
    // Version 1 spreads the filter over groups separated by five zero bytes, and it alone holds
    // values for lfoPhase (90) and reserved4 (9). Later versions drop those two and add lfoKind
    // (2), reserved2 (5) and type (4), so for each layout the missing fields must keep their
    // defaults.
    if (v == 1) {
        b.u8(1);
        c.F32(2000).F32(100);
        b.u8(0).u32(0);
        c.F32(30).F32(90);
        b.u8(0).u32(0);
        c.F32(0.7f).F32(0.2f);
        b.u8(0).u32(0);
        c.F32(4.0f);
        b.u32(9);
        b.u8(0).u32(0);
    } else {
        b.u8(1);
        c.F32(2000).F32(100);
        b.u32(2);
        c.F32(30).F32(0.7f).F32(0.2f);
        b.u32(5);
        c.F32(4.0f);
        b.u32(4);
    }
    if (v >= 4) b.u8(1);
    if (v >= 4) {
        // From version 4 the MIDI block starts with a synth slot (9) and has sixteen controller
        // bytes, 20 to 35. Older versions have no slot and a single controller byte, so only the
        // first map entry is loaded and the other fifteen stay at their defaults.
        b.u8(9).u16(0x0102).u8(1).u8(7);
        for (int i = 0; i < 16; ++i) b.u8(20 + i);
    } else {
        b.u16(0x0102).u8(1).u8(7).u8(20);
    }
    b.u8(4).u8(1).u8(60).u8(1).u8(33).u8(uint8_t(-6)).u8(1).u8(100);
    for (int i = 0; i < 16; ++i) {
        b.u8(1);
        c.F32(0.5f);
        // The targets run backwards, 15 down to 0, so that a loaded target can't be mistaken for
        // the plain index i, which is what versions without this byte are expected to give.
        if (v >= 4) b.u8(15 - i);
        if (v == 2 || v == 3) b.u32(0).u32(0);
    }
    // A block of 22 zero bytes that only version 3 has; it must be stepped over to reach the
    // sub-group bytes.
    if (v == 3) b.u8(0).u32(0).u32(0).u32(0).u32(0).u32(0).u8(0);
    // After a leading zero come the feeds of the four sub-groups, 1 to 4, expected back as g + 1.
    if (v >= 3) b.u8(0).u8(1).u8(2).u8(3).u8(4);
    if (v >= 5) {
        b.u8(1);
        c.F32(0.5f).F32(100);
        b.u8(0);
        c.F32(0.9f).F32(5);
        b.u8(1);
        c.F32(-0.25f).F32(8000);
    } else if (v >= 3) {
        // Versions 3 and 4 hold 27 bytes here in another form. They are all set to non-zero
        // numbers, so a reader that took them for equaliser bands would switch a band on and fail
        // the check that the bands keep their defaults.
        b.u8(1).u8(1).u8(1).u32(1).u32(1).u32(1).u32(1).u32(1).u32(1);
    }
    if (v >= 6) b.u32(0x00ABCDEF);
    // With the list left open the caller must append its own sub-chunks and then call EndChunk
    // itself.
    if (!subChunks) return;
    // Sub-chunks: a sample of four 8-bit values, a version-1 panning envelope, End.
    c.Begin(0x00010001u).b.u8(2);
    c.Str("smp");
    c.b.u8(64).u8(128).u8(0).u8(0).u8(8).u32(0).u32(0).u8(0);
    // After the length of 4 and one more byte come the samples 1, 2, -1 and -128 as signed bytes.
    // They are scaled by 256 on loading, so -128 becomes -32768.
    c.Begin(0x00010003u).b.u32(4).u8(1).u8(1).u8(2).u8(0xFF).u8(0x80);
    c.End().EndChunk().End();
    // Envelope kind 2, enabled, with three points: (0,10), (50,20) and (100,64). The last five
    // bytes are the sustain and loop settings, ending in the loop end, 2. Version 1 has no
    // envelope index, so the envelope lands at index 0.
    c.Begin(0x00020001u).b.u8(2).u8(1).u8(3).u16(0).u16(10).u16(50).u16(20).u16(100).u16(64).u8(1).u8(1).u8(1).u8(0).u8(2);
    c.End();
    c.EndChunk();
}

// Checks an instrument loaded from InstrumentBody. A field that version v holds must have the
// written value, and one it lacks must equal that of a freshly constructed Instrument. A failed
// ASSERT leaves only this helper, so the calling test goes on.
void ExpectInstrumentOfVersion(const Instrument* ins, int v) {
    ASSERT_NE(ins, nullptr);
    SCOPED_TRACE("version " + std::to_string(v));
    Instrument d;  // the defaults
    EXPECT_EQ(std::string(ins->GetName()), "V" + std::to_string(v));
    for (int note = 0; note < 128; ++note) {
        if (v < 5) {
            ASSERT_EQ(ins->GetZoneCount(note), 1);
            EXPECT_EQ(ins->GetZone(note, 0)->m_nLow, 0);
            EXPECT_EQ(ins->GetZone(note, 0)->m_nHigh, 127);
            EXPECT_EQ(ins->GetZoneSample(note, 0, 127), note % 4);
            EXPECT_EQ(ins->GetZoneLayerCount(note, 64), 1);
            EXPECT_EQ(ins->m_aFixedPitch[note], 0);
        } else {
            ASSERT_EQ(ins->GetZoneCount(note), 1);
            EXPECT_EQ(ins->GetZoneLayerCount(note, 50), 2);
            // 50 lies inside the written range 0 to 100, so both layers answer. 101 lies just past
            // it and must give -1.
            EXPECT_EQ(ins->GetZoneSample(note, 0, 50), note % 4);
            EXPECT_EQ(ins->GetZoneSample(note, 1, 50), 1);
            EXPECT_EQ(ins->GetZoneSample(note, 0, 101), -1);
            EXPECT_EQ(ins->m_aFixedPitch[note], note % 2);
        }
    }
    EXPECT_EQ(ins->GetFadeOut(), 500);
    EXPECT_TRUE(ins->IsMuted());
    EXPECT_TRUE(ins->IsGroupOutputOn());
    EXPECT_EQ(ins->GetOutputGroup(), v >= 5 ? 3 : 0);
    EXPECT_EQ(ins->GetNewNoteAction(), kNewNoteFade);
    EXPECT_EQ(ins->m_filter.volume, 0.5f);
    EXPECT_EQ(ins->m_fPan, v >= 3 ? 0.25f : d.m_fPan.Load());
    EXPECT_EQ(ins->m_nTranspose, v >= 3 ? -5 : 0);
    EXPECT_EQ(ins->m_nFineTune, v >= 3 ? 40 : 0);
    for (int i = 0; i < kEffectMapSize; ++i) EXPECT_EQ(ins->GetEffectMap(i), v >= 2 ? uint32_t((i + 1) % 21) : uint32_t(i));
    const InstrumentFilter& f = ins->m_filter;
    EXPECT_EQ(f.on, 1);
    EXPECT_EQ(f.cutoff, 2000);
    EXPECT_EQ(f.lfoDepth, 100);
    EXPECT_EQ(f.lfoRate, 30);
    EXPECT_EQ(f.resonance, 0.7f);
    EXPECT_EQ(f.reserved1, 0.2f);
    EXPECT_EQ(f.reserved3, 4.0f);
    EXPECT_EQ(f.lfoKind, v >= 2 ? 2u : d.m_filter.lfoKind.Load());
    EXPECT_EQ(f.reserved2, v >= 2 ? 5u : d.m_filter.reserved2);
    EXPECT_EQ(f.type, v >= 2 ? 4u : d.m_filter.type.Load());
    EXPECT_EQ(f.lfoPhase, v == 1 ? 90.0f : d.m_filter.lfoPhase.Load());
    EXPECT_EQ(f.reserved4, v == 1 ? 9u : d.m_filter.reserved4);
    EXPECT_EQ(ins->m_bUseSongSynth, v >= 4 ? 1 : 0);
    const Relaxed<uint8_t>* m = ins->m_midi;
    EXPECT_EQ(m[kMidiSynthSlot], v >= 4 ? 9 : d.m_midi[kMidiSynthSlot].Load());
    EXPECT_EQ(ins->GetMidiBank(), 0x0102);
    EXPECT_EQ(m[kMidiSendBank], 1);
    EXPECT_EQ(m[kMidiChannel], 7);
    EXPECT_EQ(m[kMidiControllerMap], 20);
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(m[kMidiControllerMap + i], v >= 4 ? 20 + i : d.m_midi[kMidiControllerMap + i].Load()) << i;
    EXPECT_EQ(m[kMidiPort], 4);
    EXPECT_EQ(m[kMidiOn], 1);
    EXPECT_EQ(m[kMidiBalance], 60);
    EXPECT_EQ(m[kMidiSendBalance], 1);
    EXPECT_EQ(m[kMidiProgram], 33);
    EXPECT_EQ(int8_t(m[kMidiTranspose]), -6);
    EXPECT_EQ(m[kMidiSendVolume], 1);
    EXPECT_EQ(m[kMidiVolume], 100);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(ins->m_aSends[i].on, 1);
        EXPECT_EQ(ins->m_aSends[i].level, 0.5f);
        EXPECT_EQ(ins->m_aSends[i].target, v >= 4 ? 15 - i : i);
    }
    for (int g = 0; g < 4; ++g) EXPECT_EQ(ins->m_aSubGroupFeed[g], v >= 3 ? g + 1 : 0);
    if (v >= 5) {
        EXPECT_EQ(ins->m_aEq[0].on, 1);
        EXPECT_EQ(ins->m_aEq[0].gain, 0.5f);
        EXPECT_EQ(ins->m_aEq[0].frequency, 100);
        EXPECT_EQ(ins->m_aEq[1].on, 0);
        EXPECT_EQ(ins->m_aEq[1].gain, 0.9f) << "a band that is off keeps its settings";
        EXPECT_EQ(ins->m_aEq[1].frequency, 5);
        EXPECT_EQ(ins->m_aEq[2].frequency, 8000);
    } else {
        for (int bnd = 0; bnd < 3; ++bnd) {
            EXPECT_EQ(ins->m_aEq[bnd].on, 0);
            EXPECT_EQ(ins->m_aEq[bnd].frequency, d.m_aEq[bnd].frequency);
        }
    }
    EXPECT_EQ(ins->m_nColour, kDefaultColour);
    const Sample* s = ins->GetSample(2);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->GetName(), "smp");
    EXPECT_EQ(s->GetVolume(), 64);
    // The length must be right before the four elements are indexed, hence ASSERT and not EXPECT.
    ASSERT_EQ(s->GetLength(), 4u);
    EXPECT_EQ(s->GetData()[0], 256.0f);
    EXPECT_EQ(s->GetData()[1], 512.0f);
    EXPECT_EQ(s->GetData()[2], -256.0f);
    EXPECT_EQ(s->GetData()[3], -32768.0f);
    const Envelope* pan = ins->GetEnvelope(kEnvPanning, 0);
    EXPECT_TRUE(pan->IsEnabled());
    EXPECT_EQ(pan->GetPointCount(), 3);
    EXPECT_EQ(pan->GetPoint(2)->x, 100);
    EXPECT_EQ(pan->GetPoint(2)->y, 64);
    EXPECT_TRUE(pan->IsSustainOn());
    EXPECT_EQ(pan->GetLoopEnd(), 2);
    EXPECT_FALSE(ins->GetEnvelope(kEnvVolume, 0)->IsEnabled());
}

using OldVersionsTest = SongFileTest;

TEST_F(OldVersionsTest, InstrumentDataOfEveryVersionInASong) {
    for (int v = 1; v <= 5; ++v) {
        ChunkBuilder c;
        c.Header().Begin(0x00030001u);
        // The low half of a chunk id is its version, so or-ing v in picks the layout. The slot
        // byte, 5, comes before the body and is not part of it, because instrument files have no
        // slot.
        c.Begin(0x00010000u | uint32_t(v)).b.u8(5);
        InstrumentBody(c, v);
        // InstrumentBody has already ended the sub-chunk list. What remains is to close, from the
        // inside out, the instrument data, the instrument list and the song.
        c.End().EndChunk().End().EndChunk();
        LoadContext context;
        std::unique_ptr<Song> song = LoadBytes(c.b.vec(), &context);
        ASSERT_TRUE(song);
        EXPECT_EQ(context.count, 0u) << context.messages[0];
        ExpectInstrumentOfVersion(song->GetInstrument(5), v);
    }
}

TEST_F(OldVersionsTest, InstrumentFilesOfEveryMagic) {
    struct Case {
        std::string magic;
        int version;  // 0: not an instrument file
    };
    // The magic itself carries the version: plain OVLI means 1, and the longer form ends in the
    // number. The refused cases are an unsupported number, a magic cut short and one without its
    // last digit.
    const Case cases[] = {{"OVLI", 1},      {"XOVLI0003", 3}, {"XOVLI0005", 5},
                          {"XOVLI0004", 0}, {"OVL", 0},       {"XOVLI000", 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.magic);
        ChunkBuilder c;
        c.b.raw(k.magic.data(), k.magic.size());
        // Refused cases still get a complete version 5 body, so it is the magic that has to turn
        // them away.
        InstrumentBody(c, k.version ? k.version : 5);
        std::string path = dir.file("old.ovi");
        rivtest::WriteFileBytes(path, c.b.vec());
        std::unique_ptr<Instrument> ins(SongReader(Setup()).LoadInstrumentFile(path.c_str()));
        // Probe and the loader must agree on each file; otherwise one would be offered for import
        // and then fail to load.
        EXPECT_EQ(NativeInstrumentImporter().Probe(path.c_str()), k.version != 0);
        if (k.version == 0) {
            EXPECT_EQ(ins, nullptr);
            continue;
        }
        ExpectInstrumentOfVersion(ins.get(), k.version);
    }
    EXPECT_EQ(SongReader().LoadInstrumentFile(dir.file("missing.ovi").c_str()), nullptr);
    EXPECT_EQ(SongReader().LoadInstrumentFile(nullptr), nullptr);
}

TEST_F(OldVersionsTest, OlderInfoEnvelopeEffectAndMixerChunks) {
    ChunkBuilder c;
    c.Header();
    // Version 1 info has four strings and no info text, so GetInfo must come back empty. After two
    // zero words come the tempo fields 99 and 3, then 16 channels.
    c.Begin(0x00010001u).Str("Old title").Str("").Str("notes").Str("");
    c.b.u32(0).u32(0).u8(99).u8(3).u8(16);
    c.End();
    // Instrument with a version-2 envelope (no real-time flag) for resonance index 3.
    c.Begin(0x00030001u).Begin(0x00010006u).b.u8(0);
    InstrumentBody(c, 6, false);
    // Version 2 puts the index (3) before the kind (4). Two points follow, (0,5) and (40,6), then
    // sustain off and a loop from point 0 to point 1.
    c.Begin(0x00020002u).b.u8(3).u8(4).u8(1).u8(2).u16(0).u16(5).u16(40).u16(6).u8(0).u8(0).u8(1).u8(0).u8(1);
    c.End();
    c.EndChunk().End().EndChunk().End();
    // Effect of version 1 and a mixer of version 1.
    c.Begin(0x00040001u).Begin(0x00010001u).b.u8(4);
    // The folder in the stored path doesn't exist here. The effect is expected from
    // context.pluginFolder under the same file name, and the second string must not become its
    // name.
    c.Str("C:\\Plugins\\fx.so").Str("ignored");
    c.b.u8(1).u32(2);
    c.F32(0.75f).F32(0.25f);
    c.End().EndChunk().End();
    // A version 1 mixer holds the master volume alone, so sub-groups and effect routes must stay
    // as in a new song.
    c.Begin(0x00050001u).F32(0.4f).End();
    // A mixer of an unknown version is skipped.
    c.Begin(0x00050003u).F32(0.9f).End();
    c.EndChunk();

    LoadContext context;
    context.pluginFolder = dir.path();
    bool unknown = false;
    std::unique_ptr<Song> s = LoadBytes(c.b.vec(), &context, &unknown);
    ASSERT_TRUE(s);
    // The skipped mixer must be reported through the unknown flag but add no message. Its 0.9 must
    // not replace the 0.4 read before it.
    EXPECT_TRUE(unknown);
    EXPECT_EQ(context.count, 0u) << context.messages[0];
    EXPECT_STREQ(s->GetTitle(), "Old title");
    EXPECT_STREQ(s->GetComments(), "notes");
    EXPECT_STREQ(s->GetInfo(), "");
    EXPECT_EQ(s->GetBpm(), 99u);
    EXPECT_EQ(s->GetTempo(), 3u);
    EXPECT_EQ(s->GetNumChannels(), 16);
    ASSERT_NE(s->GetInstrument(0), nullptr);
    const Envelope* env = s->GetInstrument(0)->GetEnvelope(kEnvResonance, 3);
    EXPECT_TRUE(env->IsEnabled());
    EXPECT_EQ(env->GetPointCount(), 2);
    EXPECT_EQ(env->GetPoint(1)->x, 40);
    EXPECT_TRUE(env->IsLoopOn());
    EXPECT_EQ(env->GetLoopEnd(), 1);
    auto* fx = static_cast<FakeEffect*>(s->GetLoadedEffect(4));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->m_path, dir.file("fx.so"));
    EXPECT_EQ(fx->m_name, "");
    EXPECT_EQ(fx->m_bEnabled, 1);
    EXPECT_EQ(fx->params[0], 0.75f);
    EXPECT_EQ(fx->params[1], 0.25f);
    FakeEffect defaults("x");
    EXPECT_EQ(fx->m_fVolume, defaults.m_fVolume);
    EXPECT_EQ(fx->m_fPan, defaults.m_fPan);
    EXPECT_EQ(s->GetMasterVolume(), 0.4f);
    Song fresh;
    for (int g = 0; g < kSubGroups; ++g) {
        EXPECT_EQ(s->GetSubGroup(g)->on, 0);
        EXPECT_EQ(s->GetSubGroup(g)->volume, 1.0f);
        EXPECT_EQ(s->GetSubGroup(g)->pan, 0.5f);
    }
    for (int r = 0; r < kEffectRoutes; ++r)
        EXPECT_EQ(0, std::memcmp(s->GetEffectRoute(r), fresh.GetEffectRoute(r), sizeof(EffectRoute)));

    // Info of version 2 carries the info text.
    ChunkBuilder i2;
    i2.Header().Begin(0x00010002u).Str("t").Str("").Str("").Str("");
    i2.b.u32(0).u32(0).u8(120).u8(5).u8(8);
    i2.Str("info text").End().EndChunk();
    std::unique_ptr<Song> s2 = LoadBytes(i2.b.vec());
    ASSERT_TRUE(s2);
    EXPECT_STREQ(s2->GetInfo(), "info text");
    EXPECT_EQ(s2->GetNumChannels(), 8);
}

}  // namespace
