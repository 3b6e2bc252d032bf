/*
 * Checks both tone stacks' filter magnitudes against knob settings at 48 kHz, reading the designed
 * coefficients through the db helper instead of running audio. Stack A is checked at two settings.
 * Stack B is designed neutral, then updated for each case, with shelves read at DC or Nyquist and
 * peaks at their centres.
 */
#include "dsp/amp/ToneStackA.h"
#include "dsp/amp/ToneStackB.h"

#include <gtest/gtest.h>

namespace
{
constexpr double fs = 48000.0;
constexpr double nyquist = fs / 2.0;

double db (const Biquad& f, double hz)
{
    // The magnitude in decibels at one frequency comes from the coefficients alone, so 0 Hz and
    // Nyquist give a shelf's full gain.
    return 20.0 * std::log10 (BiquadDesign::magnitude (f.getCoefficients(), fs, hz));
}

struct StackBCase
{
    const char* name;
    float bass, mid, treble;
    int trebleMode;
    // Expected gains in dB, in the order the test reads them: low cut and low boost at DC, low
    // peak at 70 Hz, mid at 400 or 700 Hz, high peak at 6200 Hz, then treble.
    double lowCutDc, lowBoostDc, lowPeak70, mid400, mid700, highPeak6200, trebleDb;
};

class ToneStackBMagnitudes : public ::testing::TestWithParam<StackBCase>
{
};
} // namespace

TEST (ToneStackA, KnobsAtFiveGiveMinusTwoMinusFiveAndZero)
{
    ToneStackA stack;
    stack.update (fs, 5.0f, 5.0f, 5.0f);
    EXPECT_NEAR (db (stack.getBass(), 0.0), -2.0, 0.01);
    EXPECT_NEAR (db (stack.getMid(), 600.0), -5.0, 0.01);
    EXPECT_NEAR (db (stack.getTreble(), nyquist), 0.0, 0.01);

    stack.update (fs, 10.0f, 0.0f, 10.0f);
    EXPECT_NEAR (db (stack.getBass(), 0.0), 12.0, 0.01);
    EXPECT_NEAR (db (stack.getMid(), 600.0), -20.0, 0.01);
    EXPECT_NEAR (db (stack.getTreble(), nyquist), 12.0, 0.01);
}

// Shelves read at DC (low) or Nyquist (high), peaks at their centres.
TEST_P (ToneStackBMagnitudes, MatchTheKnobLaw)
{
    const auto& c = GetParam();
    ToneStackB stack;
    stack.designNeutral (fs);
    stack.update (fs, c.bass, c.mid, c.treble, c.trebleMode);

    EXPECT_NEAR (db (stack.getLowCut(), 0.0), c.lowCutDc, 0.01);
    EXPECT_NEAR (db (stack.getLowBoost(), 0.0), c.lowBoostDc, 0.01);
    EXPECT_NEAR (db (stack.getLowPeak(), 70.0), c.lowPeak70, 0.01);
    // A mid knob below 5 is read at 400 Hz, and 5 or above at 700 Hz; at all-zero the 400 Hz
    // reading is -4.8 dB.
    if (c.mid < 5.0f)
        EXPECT_NEAR (db (stack.getMid(), 400.0), c.mid400, 0.01);
    else
        EXPECT_NEAR (db (stack.getMid(), 700.0), c.mid700, 0.01);
    EXPECT_NEAR (db (stack.getHighPeak(), 6200.0), c.highPeak6200, 0.01);
    // Treble mode 1 is read at Nyquist as a shelf, and any other mode at 3200 Hz, with a looser
    // 0.02 dB tolerance.
    EXPECT_NEAR (db (stack.getTreble(), c.trebleMode == 1 ? nyquist : 3200.0), c.trebleDb, 0.02);
}

INSTANTIATE_TEST_SUITE_P (
    Settings, ToneStackBMagnitudes, ::testing::Values (StackBCase{"allAtFive", 5.0f, 5.0f, 5.0f, 0, 0.0, 0.0, 0.0, 0.0, 0.0, -0.225, 0.0}, StackBCase{"allAtZero", 0.0f, 0.0f, 0.0f, 0, -18.0, 0.0, -6.0, -4.8, 0.0, -4.5, -2.0}, StackBCase{"allAtTen", 10.0f, 10.0f, 10.0f, 0, 0.0, 8.0, 4.0, 0.0, 4.0, 4.05, 2.88}, StackBCase{"trebleShelf", 5.0f, 5.0f, 10.0f, 1, 0.0, 0.0, 0.0, 0.0, 0.0, 4.05, 2.88}), [] (const auto& info)
    { return std::string (info.param.name); });
