/*
 * Calls the engine's period estimators directly on prepared windows, without the queue. YIN is run
 * on sines at three rates in both modes, on a plucked low E, on silence and on a ramp. The
 * spectral estimator is run on harmonic tones and on a sine below its range, and both centre
 * clippers are run near silence. Each fixture prepares its engine for its own rate, and its queue
 * of 16 is never pushed to.
 */
#include "dsp/tuner/TunerEngine.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
double centsBetween (double hz, double referenceHz)
{
    // Positive when hz is sharp: 880 against 440 gives 1200, and a ratio of 2^(1/1200) gives 1.
    return 1200.0 * std::log2 (hz / referenceHz);
}

struct EstimatorFixture
{
    // prepare runs before any estimate is taken at this rate.
    explicit EstimatorFixture (double rate) : sampleRate (rate) { engine.prepare (rate); }

    double sampleRate;
    TunerFifo fifo { 16 };
    TunerResult result;
    TunerEngine engine { &fifo, &result };
};

// The window holds two periods of the lowest note: the engine's 2560 samples up to 48 kHz.
int windowFor (double sampleRate)
{
    // At 96 kHz the window of 5120 covers the same time as 2560 does at 48 kHz.
    return sampleRate > 48000.0 ? 5120 : 2560;
}

struct SineCase
{
    double sampleRate;
    double hz;
    bool fast;
};

// googletest prints a case with this when it fails.
void PrintTo (const SineCase& c, std::ostream* os)
{
    *os << c.hz << " Hz at " << c.sampleRate << " Hz, " << (c.fast ? "fast" : "normal");
}

class YinOnSines : public ::testing::TestWithParam<SineCase>
{
};

TEST_P (YinOnSines, ReadsWithinOneCent)
{
    const auto [rate, hz, fast] = GetParam();
    EstimatorFixture f (rate);
    const auto window = windowFor (rate);
    auto x = testsignals::sine (rate, hz, window, 0.5f);

    // Each mode gets its own clipper and estimator arguments: fast uses a ceiling of 2200 Hz with
    // both flags set, and normal uses 3000 Hz with both cleared.
    if (fast)
        TunerEngine::centreClipGentle (x.data(), window);
    else
        TunerEngine::centreClip (x.data(), window);

    const auto estimate = fast ? f.engine.estimatePitchYin (x.data(), window, (float) rate, 2200.0f, true, true)
                               : f.engine.estimatePitchYin (x.data(), window, (float) rate, 3000.0f, false, false);

    // Asserted first, since the log of a zero frequency would make the cents check meaningless.
    ASSERT_GT (estimate.frequencyHz, 0.0f);
    EXPECT_NEAR (centsBetween (estimate.frequencyHz, hz), 0.0, 1.0);
    EXPECT_GT (estimate.confidence, 0.9f);
}

std::vector<SineCase> sineCases()
{
    std::vector<SineCase> cases;
    // 3 rates, 14 notes and 2 modes make 84 cases.
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto hz : { 41.2, 55.0, 73.42, 82.41, 110.0, 146.83, 196.0, 246.94, 329.63, 440.0, 523.25, 659.26, 880.0, 1000.0 })
            for (const auto fast : { false, true })
                cases.push_back ({ rate, hz, fast });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (TunerEstimator, YinOnSines, ::testing::ValuesIn (sineCases()), [] (const auto& info) {
    const auto& c = info.param;
    // The frequency is named in hundredths of a hertz, so 73.42 Hz at 48 kHz in normal mode
    // becomes 48000Hz_7342cHz_normal.
    return std::to_string ((int) c.sampleRate) + "Hz_" + std::to_string ((int) std::round (c.hz * 100)) + "cHz_" + (c.fast ? "fast" : "normal");
});

TEST (TunerEstimator, PluckedLowEIsNotReportedAnOctaveOff)
{
    constexpr double rate = 44100.0;
    EstimatorFixture f (rate);
    const auto pluck = testsignals::pluckedString (rate, 82.4, 44100);
    // lround (44100 / 82.4) is 535, so the string actually sounds at 44100 / 535.5, about 82.35
    // Hz.
    const auto period = std::lround (rate / 82.4);
    const auto actualHz = rate / (period + 0.5); // the string's averaging filter adds half a sample

    // The windows are taken early in the pluck, partway through the decay, and half a second in.
    for (const auto start : { 2048, 8192, 22050 })
    {
        for (const auto fast : { false, true })
        {
            std::vector<float> window (pluck.begin() + start, pluck.begin() + start + 2560);
            if (fast)
                TunerEngine::centreClipGentle (window.data(), 2560);
            else
                TunerEngine::centreClip (window.data(), 2560);

            const auto estimate = f.engine.estimatePitchYin (window.data(), 2560, (float) rate, fast ? 2200.0f : 3000.0f, fast, fast);
            // Here the limit is 5 cents, looser than the 1 cent for pure sines.
            EXPECT_NEAR (centsBetween (estimate.frequencyHz, actualHz), 0.0, 5.0) << "start " << start << (fast ? " fast" : " normal");
        }
    }
}

TEST (TunerEstimator, AllZeroWindowGivesHighestSearchedFrequencyWithFullConfidence)
{
    EstimatorFixture f (48000.0);
    const std::vector<float> zeros (2560, 0.0f);

    const auto estimate = f.engine.estimatePitchYin (zeros.data(), 2560, 48000.0f, 3000.0f, false, false);
    // At 48 kHz a ceiling of 3000 Hz means a shortest lag of 16 samples, and silence lands on that
    // lag.
    EXPECT_FLOAT_EQ (estimate.frequencyHz, 48000.0f / 16.0f);
    EXPECT_FLOAT_EQ (estimate.confidence, 1.0f);
}

TEST (TunerEstimator, WindowWithoutAPeriodGivesNothing)
{
    EstimatorFixture f (48000.0);
    // a ramp never repeats: its normalised difference only falls, with no local minimum below 1
    std::vector<float> ramp (2560);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i / 2560.0f;

    const auto estimate = f.engine.estimatePitchYin (ramp.data(), 2560, 48000.0f, 3000.0f, false, false);
    EXPECT_EQ (estimate.frequencyHz, 0.0f);
    EXPECT_EQ (estimate.confidence, 0.0f);
}

std::vector<float> harmonicTone (double sampleRate, double hz, int count)
{
    std::vector<float> x ((size_t) count, 0.0f);
    // Eight partials, each at 0.4 / h, so the fundamental is the loudest.
    for (int h = 1; h <= 8; ++h)
    {
        const auto partial = testsignals::sine (sampleRate, hz * h, count, 0.4f / (float) h);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += partial[i];
    }
    return x;
}

TEST (TunerEstimator, SpectralFindsTheFundamentalOfAHarmonicTone)
{
    for (const auto rate : { 44100.0, 48000.0 })
    {
        EstimatorFixture f (rate);
        for (const auto hz : { 82.41, 110.0, 146.83, 196.0, 246.94 })
        {
            const auto x = harmonicTone (rate, hz, 2560);
            const auto estimate = f.engine.estimatePitchSpectral (x.data(), 2560, (float) rate, 2600.0f, 520.0f, 620.0f);
            // The spectral estimate only needs to land within a quarter semitone, with a
            // confidence above 0.24.
            EXPECT_NEAR (centsBetween (estimate.frequencyHz, hz), 0.0, 25.0) << rate << " " << hz;
            EXPECT_GT (estimate.confidence, 0.24f) << rate << " " << hz;
        }
    }
}

TEST (TunerEstimator, SpectralGivesNothingWhenTheBestBinIsAtTheEdge)
{
    EstimatorFixture f (48000.0);
    const auto x = testsignals::sine (48000.0, 40.0, 2560, 0.5f); // below the lowest scored bin

    const auto estimate = f.engine.estimatePitchSpectral (x.data(), 2560, 48000.0f, 2600.0f, 520.0f, 620.0f);
    // Both fields are zero, the same empty estimate YIN gives for a window without a period.
    EXPECT_EQ (estimate.frequencyHz, 0.0f);
    EXPECT_EQ (estimate.confidence, 0.0f);
}

TEST (TunerEstimator, CentreClipKeepsItsFloorOnNearSilence)
{
    // From the expected values: normal clipping zeroes ±1.5e-5 and takes 3.0e-5 down to 1.0e-5 (a
    // floor of 2e-5), while gentle clipping takes 1e-5 off each magnitude.
    std::vector<float> normal { 1.5e-5f, -1.5e-5f, 3.0e-5f, -3.0e-5f };
    auto gentle = normal;

    TunerEngine::centreClip (normal.data(), 4);
    TunerEngine::centreClipGentle (gentle.data(), 4);

    EXPECT_EQ (normal[0], 0.0f);
    EXPECT_EQ (normal[1], 0.0f);
    EXPECT_NEAR (normal[2], 1.0e-5f, 1.0e-9f);
    EXPECT_NEAR (gentle[0], 0.5e-5f, 1.0e-9f);
    EXPECT_NEAR (gentle[3], -2.0e-5f, 1.0e-9f);
}
} // namespace
