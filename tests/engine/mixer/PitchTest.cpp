/*
 * Checks the arithmetic that leads from note and finetune to period, frequency and voice step, the
 * way back from a period, and the pan gains. The functions are called directly, without an engine.
 * In both the linear and the Amiga scheme a higher note has a smaller period.
 */
#include <gtest/gtest.h>

#include "engine/mixer/MixPitch.h"

TEST(MixPitch, PeriodFrequencyStepTable) {
    struct Case {
        int32_t note, fineTune;
        double period;
        uint32_t frequency, step44100;
    };
    // Note 48 is the sample's own rate (8363 Hz); 64 period units per semitone.
    const Case cases[] = {
        {48, 0, 4608, 8363, 49712},
        {48, 127, 4545, 8852, 52619},
        {48, -127, 4671, 7900, 46960},
        {120, 0, 0, 535232, 3181584},     // period 0: the highest pitch
        {0, 0, 7680, 522, 3102},          // period 7680: 8363 x 2^-4
        {95, 0, 1600, 126297, 750748},
    };
    // For note 48 with finetune 127 the half, 63, is taken from 4608, giving 4545; 8363 *
    // 2^(63/768) is 8852, and 8852 * 2^18 / 44100 is 52619.
    for (const Case& c : cases) {
        double p = LinearPeriod(c.note, c.fineTune);
        EXPECT_EQ(p, c.period) << c.note << " " << c.fineTune;
        uint32_t f = PeriodToFrequency(p);
        EXPECT_EQ(f, c.frequency) << c.note;
        EXPECT_EQ(FrequencyToStep(f, 44100), c.step44100) << c.note;
    }
    // The halving of the finetune truncates toward zero.
    EXPECT_EQ(LinearPeriod(48, 1), 4608.0);
    EXPECT_EQ(LinearPeriod(48, -1), 4608.0);
    EXPECT_EQ(LinearPeriod(48, -3), 4609.0);
}

TEST(MixPitch, StepIsFourteenEighteenFixedPoint) {
    EXPECT_EQ(FrequencyToStep(44100, 44100), 1u << 18);
    EXPECT_EQ(FrequencyToStep(110250, 44100), (2u << 18) + (1u << 17));
    EXPECT_EQ(FrequencyToStep(22050, 44100), 1u << 17);
    // 2^18 / 48000 is 5.46 and is cut to 5. An output rate of 0 gives step 0 and no division.
    EXPECT_EQ(FrequencyToStep(1, 48000), 5u);
    EXPECT_EQ(FrequencyToStep(8363, 0), 0u);
}

TEST(MixPitch, NoteAndFineTuneFromPeriod) {
    EXPECT_EQ(NoteFromPeriod(4608), 48);
    EXPECT_EQ(FineTuneFromPeriod(4608), 0);
    EXPECT_EQ(NoteFromPeriod(4545), 48);
    // Finetune 127 became 63 period units, so the way back yields only 126; the half unit in
    // 4544.5 restores 127.
    EXPECT_EQ(FineTuneFromPeriod(4545), 126);
    EXPECT_EQ(NoteFromPeriod(4544.5), 48);
    EXPECT_EQ(FineTuneFromPeriod(4544.5), 127);
    EXPECT_EQ(NoteFromPeriod(0), 120);
    EXPECT_EQ(NoteFromPeriod(7680), 0);
}

TEST(MixPitch, AmigaPeriods) {
    struct Case {
        int32_t note, fineTune, period;
    };
    // An octave up halves the period: 3424, 1712, 856.
    const Case cases[] = {
        {48, 0, 1712}, {36, 0, 3424}, {60, 0, 856}, {0, 0, 27392},
        {48, 64, 1664},    // toward the next note up
        {48, -64, 1762},   // toward the next note down
        {0, -64, 28161},   // note 0 uses the first rule for negative finetunes too
        {95, 127, 108}, {95, -128, 120},
    };
    for (const Case& c : cases) EXPECT_EQ(AmigaPeriod(c.note, c.fineTune), c.period) << c.note << " " << c.fineTune;
}

TEST(MixPitch, PanGains) {
    struct Case {
        uint32_t pan;
        int32_t volume;
        float left, right;
    };
    // Each side's share is capped at 128. At pan 64 the left share would be 255 - 64 = 191 and
    // counts as 128, while the right share is 64.
    const Case cases[] = {
        {128, 128, 127 * 128 * 0.003f / 128, 128 * 128 * 0.003f / 128},  // centre: 0.381 and 0.384
        {0, 128, 0.384f, 0.0f},
        {255, 128, 0.0f, 0.384f},
        {64, 64, 128 * 64 * 0.003f / 128, 64 * 64 * 0.003f / 128},
        {200, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(PanGainLeft(c.pan, c.volume), c.left) << c.pan;
        EXPECT_FLOAT_EQ(PanGainRight(c.pan, c.volume), c.right) << c.pan;
    }
    EXPECT_NEAR(PanGainLeft(128, 128), 0.381f, 1e-6f);
    EXPECT_NEAR(PanGainRight(128, 128), 0.384f, 1e-6f);
}
