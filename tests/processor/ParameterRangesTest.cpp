/*
 * Checks the fixed value ranges in ParameterRanges. A table drives one parameterised test per
 * range that checks its skew, that the skew is one-sided, and the snapped plain value at each
 * quarter of the normalised control. Plain tests cover the chorus rate mapping, its clamping and
 * its rounding to hundredths, and how makeCentredRange picks a skew from a centre value.
 */
#include "processor/ParameterRanges.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using namespace ParameterRanges;

// One row per range factory, with the skew and snapped plain values that factory must produce.
struct RangeCase
{
    const char* name;
    // A factory pointer rather than a stored range, so each test builds its own range.
    juce::NormalisableRange<float> (*make)();
    float skew;
    std::array<float, 5> plainAtQuarters; // normalised 0, 0.25, 0.5, 0.75, 1, snapped
};

const RangeCase rangeCases[] = {
    { "galFreq", galFreqRange, 0.4242341f, { 30.0f, 219.0f, 1000.0f, 2553.0f, 5000.0f } },
    { "reverbHpf", reverbHpfRange, 0.1858951f, { 20.0f, 32.0f, 500.0f, 4271.0f, 20000.0f } },
    { "reverbLpf", reverbLpfRange, 0.3642758f, { 20.0f, 464.0f, 3000.0f, 9090.0f, 20000.0f } },
    { "reverbPredelay", reverbPredelayRange, 1.0f, { 0.0f, 50.0f, 100.0f, 150.0f, 200.0f } },
    { "delayTime", delayTimeRange, 0.4891425f, { 20.0f, 136.0f, 500.0f, 1120.0f, 2000.0f } },
    { "chorusRate", chorusRateRange, 1.0f, { 0.1f, 0.3f, 0.5f, 2.75f, 5.0f } },
};

class FixedRange : public testing::TestWithParam<RangeCase>
{
};

TEST_P (FixedRange, MapsTheQuartersOfTheControl)
{
    const auto& c = GetParam();
    // Built from the row's factory, so every test case checks a fresh range.
    const auto range = c.make();
    EXPECT_NEAR (range.skew, c.skew, 1.0e-6f);
    EXPECT_FALSE (range.symmetricSkew);

    for (size_t i = 0; i < c.plainAtQuarters.size(); ++i)
    {
        // The loop index runs 0 to 4, so the normalised inputs are 0, 0.25, 0.5, 0.75 and 1.
        const auto normalised = 0.25f * (float) i;
        const auto plain = range.snapToLegalValue (range.convertFrom0to1 (normalised));
        EXPECT_NEAR (plain, c.plainAtQuarters[i], 1.0e-4f) << "normalised " << normalised;
        // Round trip: plain value to normalised and back must snap to the same value, so every
        // table entry is a fixed point of the range.
        EXPECT_NEAR (range.snapToLegalValue (range.convertFrom0to1 (range.convertTo0to1 (plain))), plain, 1.0e-4f);
    }
}

// The suffix comes from the row name, so names must be distinct and usable in test names.
INSTANTIATE_TEST_SUITE_P (Ranges,
                          FixedRange,
                          testing::ValuesIn (rangeCases),
                          [] (const testing::TestParamInfo<RangeCase>& info) { return std::string (info.param.name); });

TEST (ChorusRateRange, ConvertsBackAndClampsBeyondItsEnds)
{
    const auto range = chorusRateRange();
    // The upper half runs linearly from 0.5 Hz to 5 Hz, so 2.75 Hz is halfway through it, at 0.75.
    EXPECT_FLOAT_EQ (range.convertTo0to1 (2.75f), 0.75f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (0.3f), 0.25f);
    // The lower half runs linearly from 0.1 Hz to 0.5 Hz: (0.15 - 0.1) / 0.4 * 0.5 = 0.0625.
    EXPECT_FLOAT_EQ (range.convertTo0to1 (0.15f), 0.0625f);
    EXPECT_EQ (range.convertTo0to1 (7.0f), 1.0f);
    EXPECT_EQ (range.convertTo0to1 (0.05f), 0.0f);
    // Normalised inputs outside 0 to 1 give the range ends.
    EXPECT_EQ (chorusRateFrom0To1 (0.1f, 5.0f, -0.5f), 0.1f);
    EXPECT_EQ (chorusRateFrom0To1 (0.1f, 5.0f, 1.5f), 5.0f);
}

TEST (ChorusRateRange, SnapsToHundredthsWithHalvesAwayFromZero)
{
    EXPECT_FLOAT_EQ (chorusRateSnap (0.1f, 5.0f, 0.125f), 0.13f);
    EXPECT_FLOAT_EQ (chorusRateSnap (0.1f, 5.0f, 0.124f), 0.12f);
    // Snapping only rounds and does not clamp, so a value above the end passes through.
    EXPECT_FLOAT_EQ (chorusRateSnap (0.1f, 5.0f, 7.0f), 7.0f);
}

TEST (CentredRange, CentreOfOneStandsForTheMiddle)
{
    // A centre of 1 gives the same linear range as the true middle, 5.
    const auto byMarker = makeCentredRange (0.0f, 10.0f, 1.0f);
    const auto byMiddle = makeCentredRange (0.0f, 10.0f, 5.0f);
    EXPECT_EQ (byMarker.skew, 1.0f);
    EXPECT_EQ (byMiddle.skew, 1.0f);
    EXPECT_EQ (byMarker.interval, 0.0f);
    EXPECT_EQ (byMarker.convertFrom0to1 (0.5f), 5.0f);

    // A centre of 2 needs skew log(0.5) / log(2 / 10), about 0.4307, so that normalised 0.5 maps
    // to 2.
    const auto skewed = makeCentredRange (0.0f, 10.0f, 2.0f);
    EXPECT_NEAR (skewed.skew, 0.4306766f, 1.0e-6f);
    EXPECT_NEAR (skewed.convertFrom0to1 (0.5f), 2.0f, 1.0e-5f);
}
} // namespace
