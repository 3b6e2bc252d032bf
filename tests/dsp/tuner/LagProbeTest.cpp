#include "dsp/tuner/DifferenceFunction.h"
#include "dsp/tuner/HalfbandDecimator.h"
#include "dsp/tuner/LagProbe.h"
#include "dsp/tuner/TunerEngine.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr int count = 2560;

struct WindowCase
{
    const char* name;
    double sampleRate;
    int factor;
    std::function<std::vector<float>()> window;
};

void PrintTo (const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<float> clipped (std::vector<float> x)
{
    TunerEngine::centreClip (x.data(), (int) x.size());
    return x;
}

class LagProbeMatchesTheFullCurve : public ::testing::TestWithParam<WindowCase>
{
};

// n at single lags, from the direct d and the running sums made of the window's squares and the
// decimated autocorrelation, against the full-rate curve over all lags
TEST_P (LagProbeMatchesTheFullCurve, AtEveryLag)
{
    const auto& c = GetParam();
    const auto x = c.window();
    const auto tauMax = std::min ((int) (c.sampleRate / 41.0), count / 2);

    std::vector<float> d ((size_t) tauMax + 1), n ((size_t) tauMax + 1);
    DifferenceFunction<double>::computeDirect (x.data(), count, tauMax, d.data());
    double runningSum = 0.0;
    for (int tau = 1; tau <= tauMax; ++tau)
    {
        runningSum += d[(size_t) tau];
        n[(size_t) tau] = (float) (tau * (double) d[(size_t) tau] / (runningSum + 1.0e-12));
    }

    HalfbandDecimator decimator;
    decimator.prepare (count);
    std::vector<float> y ((size_t) count);
    const auto decimated = decimator.process (x.data(), count, c.factor, y.data());
    const auto lags = std::min (decimated - 1, tauMax / c.factor + 2);
    DifferenceFunction<float> coarse;
    coarse.prepare (count);
    std::vector<float> coarseD ((size_t) lags + 1);
    std::vector<double> r ((size_t) lags + 1);
    coarse.compute (y.data(), decimated, lags, coarseD.data(), r.data());

    LagProbe probe;
    probe.prepare (count);
    probe.setWindow (x.data(), count, c.factor, r.data(), lags);

    // From the shortest period the search looks for on. Where n is below 1, around the minima
    // the search decides on, to a percent; elsewhere the decimated autocorrelation's sums can be
    // further off (more so the more of the window's energy lies above the decimated band), but
    // never so far as to make a minimum where there is none.
    EXPECT_EQ (probe.normalised (0), 1.0f);
    for (int tau = (int) (c.sampleRate / 3000.0); tau <= tauMax; ++tau)
    {
        const auto exact = n[(size_t) tau];
        if (exact < 1.0f)
            ASSERT_NEAR (probe.normalised (tau), exact, 0.015f * exact + 1.0e-3f) << "lag " << tau;
        else
            ASSERT_GT (probe.normalised (tau), 0.95f) << "lag " << tau;
    }
}

std::vector<WindowCase> windowCases()
{
    const auto plucked = [] (double rate, double hz, int from) {
        const auto pluck = testsignals::pluckedString (rate, hz, from + count);
        return std::vector<float> (pluck.end() - count, pluck.end());
    };

    return {
        { "ClippedSine48k", 48000.0, 8, [] { return clipped (testsignals::sine (48000.0, 110.0, count, 0.5f)); } },
        { "ClippedHighSine44k", 44100.0, 8, [] { return clipped (testsignals::sine (44100.0, 1318.5, count, 0.5f)); } },
        { "PluckedLowB48k", 48000.0, 8, [=] { return clipped (plucked (48000.0, 61.74, 8192)); } },
        { "PluckedHighE96k", 96000.0, 16, [=] { return clipped (plucked (96000.0, 329.63, 4096)); } },
        { "PluckOnsetAfterSilence48k", 48000.0, 8, [=] {
             auto x = plucked (48000.0, 196.0, 0);
             std::fill (x.begin(), x.begin() + count - 500, 0.0f);
             return clipped (x);
         } },
        { "Noise48k", 48000.0, 8, [] { return testsignals::noise (count, 3, 0.3f); } },
        { "Silence48k", 48000.0, 8, [] { return std::vector<float> ((size_t) count, 0.0f); } },
    };
}

INSTANTIATE_TEST_SUITE_P (TunerEstimator, LagProbeMatchesTheFullCurve, ::testing::ValuesIn (windowCases()), [] (const auto& info) { return std::string (info.param.name); });
} // namespace
