// SoundFont 2 banks from Debian's packages (fetched by scripts/testdata into
// RIV_TESTDATA_DIR): the first instrument of each loads with zones that play.
#include <gtest/gtest.h>

#include "engine/import/Sf2Importer.h"
#include "engine/model/Instrument.h"
#include "tests/engine/import/InstrumentFileWriters.h"

TEST(RealSoundFonts, FirstInstrumentLoadsWithPlausibleZones) {
    std::vector<std::filesystem::path> banks = importtest::FindTestDataFiles({".sf2"});
    if (banks.empty()) GTEST_SKIP() << "no SoundFont banks in RIV_TESTDATA_DIR (run scripts/testdata)";
    for (const std::filesystem::path& path : banks) {
        SCOPED_TRACE(path.string());
        auto loaded = instwrite::LoadPath<Sf2Importer>(path.string());
        // These assertions stop the test before the null instrument would be used below.
        ASSERT_TRUE(loaded->probed);
        ASSERT_NE(loaded->instrument, nullptr);
        Instrument& ins = *loaded->instrument;
        EXPECT_NE(ins.GetName()[0], '\0');
        ASSERT_GT(ins.GetNumSamples(), 0);

        // The keys of a melodic first instrument are covered around the middle of
        // the keyboard, and every zone plays a sample the instrument holds.
        int covered = 0;
        for (int key = 0; key < kKeyZoneNotes; ++key) {
            if (ins.GetZoneCount(key) > 0) ++covered;
            for (int z = 0; z < ins.GetZoneCount(key); ++z) {
                const KeyZone* zone = ins.GetZone(key, z);
                for (int layer = 0; layer < zone->m_nNumLayers; ++layer) {
                    const Sample* s = ins.GetSample(zone->m_aSamples[layer]);
                    // A null sample ends the test here, since the next line reads its length.
                    ASSERT_NE(s, nullptr) << "key " << key;
                    EXPECT_GT(s->GetLength(), 0u) << "key " << key;
                }
            }
        }
        // At least an octave of keys must have a zone. Key 60 is then checked by itself, as twelve
        // covered keys could lie anywhere.
        EXPECT_GE(covered, 12);
        EXPECT_GT(ins.GetZoneLayerCount(60, 100), 0);

        for (int i = 0; i < ins.GetNumSamples(); ++i) {
            const Sample* s = ins.GetSample(i);
            ASSERT_NE(s, nullptr) << i;
            // The order start <= end <= length holds for looped and unlooped samples alike, so
            // both points may be 0 without a loop. A looping sample needs start < end, because an
            // empty loop has nothing to repeat.
            EXPECT_LE(s->GetLoopEnd(), s->GetLength()) << s->GetName();
            EXPECT_LE(s->GetLoopStart(), s->GetLoopEnd()) << s->GetName();
            if (s->GetLoopType() != kLoopNone) {
                EXPECT_LT(s->GetLoopStart(), s->GetLoopEnd()) << s->GetName();
            }
            EXPECT_GE(s->GetRelativeNote(), -96);
            EXPECT_LE(s->GetRelativeNote(), 95);
        }

        const Envelope* env = ins.GetEnvelope(kEnvVolume, 0);
        EXPECT_TRUE(env->IsEnabled());
        EXPECT_TRUE(env->IsRealTime());
        // The exact count is asserted because the loop below reads points 0 to 3.
        ASSERT_EQ(env->GetPointCount(), 4);
        // Starting at 1 gives each point a predecessor. Equal positions are allowed, so a stage of
        // no length passes. As positions don't fall, the limit on the later points holds for point
        // 0 too.
        for (int p = 1; p < 4; ++p) {
            EXPECT_LE(env->GetPoint(p)->x, kEnvelopeMaxX);
            EXPECT_GE(env->GetPoint(p)->x, env->GetPoint(p - 1)->x);
        }
        EXPECT_GE(ins.GetFadeOut(), 80);
        EXPECT_LE(ins.GetFadeOut(), kFadeOutMax);
        ins.Validate();
    }
}
