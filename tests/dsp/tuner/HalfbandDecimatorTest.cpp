/*
 * Checks HalfbandDecimator at 48 kHz on 2560-sample windows: tones inside the kept band must come
 * through within 0.1 dB, and tones that would fold into it must be at least 39 dB down. It also
 * checks that output sample i lines up with input sample i times the factor. process returns the
 * output length, which is the input count divided by the factor, rounded up.
 */
#include "dsp/tuner/HalfbandDecimator.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int count = 2560;

struct ToneCase
{
    int factor;
    double hz;
    double lowestDb, highestDb; // the tone's level after decimation
};

void PrintTo (const ToneCase& c, std::ostream* os)
{
    *os << c.hz << " Hz by " << c.factor;
}

class HalfbandDecimation : public ::testing::TestWithParam<ToneCase>
{
};

TEST_P (HalfbandDecimation, PassesTheBandAndRejectsWhatWouldFoldIntoIt)
{
    const auto [factor, hz, lowestDb, highestDb] = GetParam();
    HalfbandDecimator decimator;
    decimator.prepare (count);

    const auto x = testsignals::sine (rate, hz, count, 1.0f);
    // count/2 + 1 samples, enough for factor 2, the smallest factor in these cases.
    std::vector<float> y ((size_t) count / 2 + 1);
    const auto decimated = decimator.process (x.data(), count, factor, y.data());
    // Rounded-up division: 2560 by 8 gives 320.
    ASSERT_EQ (decimated, (count + factor - 1) / factor);

    // away from the window's ends, where it meets the zeros beyond them
    const auto outRate = rate / factor;
    // Folds the tone into the output band to find where it shows: 21000 Hz by 2 has an output rate
    // of 24000, and since 21000 is above 12000 it appears at 3000 Hz; 19000 Hz by 8 appears at
    // 1000 Hz.
    const auto shownAs = std::fmod (hz, outRate) > outRate / 2 ? outRate - std::fmod (hz, outRate) : std::fmod (hz, outRate);
    // Measures over 60% of the output starting a fifth of the way in, which skips 20% at each end.
    const auto inner = (int) (decimated * 0.6);
    // Level in dB of the magnitude magnitudeAt reports at the folded frequency; the input
    // amplitude is 1.
    const auto level = 20.0 * std::log10 (testsignals::magnitudeAt (y.data() + decimated / 5, inner, outRate, shownAs));
    EXPECT_GE (level, lowestDb);
    EXPECT_LE (level, highestDb);
}

// in the band kept (to an eighth of the output rate) within 0.1 dB; tones that would fold into
// it 39 dB down or more
INSTANTIATE_TEST_SUITE_P (TunerDecimation, HalfbandDecimation,
                          ::testing::Values (ToneCase { 2, 440.0, -0.1, 0.1 }, ToneCase { 2, 3000.0, -0.1, 0.1 }, ToneCase { 4, 1318.0, -0.1, 0.1 },
                                             ToneCase { 8, 700.0, -0.1, 0.1 }, ToneCase { 2, 21000.0, -200.0, -39.0 }, ToneCase { 4, 10500.0, -200.0, -39.0 },
                                             ToneCase { 8, 5300.0, -200.0, -39.0 }, ToneCase { 8, 19000.0, -200.0, -39.0 }),
                          [] (const auto& info) { return std::to_string ((int) info.param.hz) + "Hz_by" + std::to_string (info.param.factor); });

// The 100 Hz tone lies inside every kept band (at factor 16 the band reaches 375 Hz), so each kept
// sample should equal the input at factor × index, away from an eighth of the output at each end.
TEST (TunerDecimation, OutputSampleStandsForTheInputSampleAtFactorTimesItsIndex)
{
    HalfbandDecimator decimator;
    decimator.prepare (count);
    const auto x = testsignals::sine (rate, 100.0, count, 1.0f);

    for (const auto factor : { 1, 2, 4, 8, 16 })
    {
        // y holds the full count so that factor 1, which keeps every sample, fits.
        std::vector<float> y ((size_t) count);
        const auto decimated = decimator.process (x.data(), count, factor, y.data());
        for (int i = decimated / 8; i < decimated - decimated / 8; ++i)
            ASSERT_NEAR (y[(size_t) i], x[(size_t) (i * factor)], 2.0e-3f) << "factor " << factor << ", sample " << i;
    }
}
} // namespace
