/*
 * Checks that DifferenceFunction's compute, in double and in float precision, matches its
 * computeDirect sum at every lag over one shared set of windows, and that an all-zero window gives
 * exactly zero. Each case builds its window fresh and names the largest lag to compare. The
 * tolerance grows with the direct value and with the window's energy, so lags where d is near zero
 * are not held to a relative bound alone. Lag 0 must keep its -1 fill, so compute writes d only
 * from lag 1.
 */
#include "dsp/tuner/DifferenceFunction.h"
#include "dsp/tuner/TunerEngine.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// One window to test: a label for the test name, a generator called anew for each test, and the
// largest lag compared.
struct WindowCase
{
    const char* name;
    std::function<std::vector<float>()> window;
    int tauMax;
};

// gtest calls this overload to print a failing case by its name instead of its raw bytes.
void PrintTo (const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the vector by value so the generated window can be clipped in place and returned.
std::vector<float> clipped (std::vector<float> x)
{
    TunerEngine::centreClip (x.data(), (int) x.size());
    return x;
}

class DifferenceFunctionMatchesTheDirectSum : public ::testing::TestWithParam<WindowCase>
{
};

TEST_P (DifferenceFunctionMatchesTheDirectSum, AtEveryLag)
{
    const auto& c = GetParam();
    const auto x = c.window();
    const auto count = (int) x.size();

    DifferenceFunction<double> difference;
    // Prepared for 2560 samples, while the LongerThanPrepared case passes 5120, so a window longer
    // than the prepared size is covered too.
    difference.prepare (2560);

    // Both curves start at -1 so any lag left unwritten stands out; lag 0 is checked below to
    // still hold it.
    std::vector<float> fast ((size_t) c.tauMax + 1, -1.0f), direct ((size_t) c.tauMax + 1, -1.0f);
    difference.compute (x.data(), count, c.tauMax, fast.data());
    DifferenceFunction<double>::computeDirect (x.data(), count, c.tauMax, direct.data());

    // Sum of squares, which scales the absolute tolerance: an unclipped 2560-sample sine of
    // amplitude 0.5 gives about 320, so 1e-12 of it is about 3e-10.
    double energy = 0.0;
    for (const auto s : x)
        energy += (double) s * s;

    // A relative 1e-5 of the direct value plus a floor tied to energy, so near-zero lags still get
    // a workable margin.
    for (int tau = 1; tau <= c.tauMax; ++tau)
        ASSERT_NEAR (fast[(size_t) tau], direct[(size_t) tau], 1.0e-5 * direct[(size_t) tau] + 1.0e-12 * energy) << "lag " << tau;

    EXPECT_EQ (fast[0], -1.0f);
}

// Clipped and raw sines, a later stretch of a plucked string, noise, an impulse on the last
// sample, an odd length, lags past a 100-sample window and a window longer than prepared.
std::vector<WindowCase> windowCases()
{
    return {
        { "ClippedSine48k", []
          { return clipped (testsignals::sine (48000.0, 110.0, 2560, 0.5f)); },
          1170 },
        { "ClippedHighSine44k", []
          { return clipped (testsignals::sine (44100.0, 1000.0, 2560, 0.5f)); },
          1075 },
        { "PluckedLowE44k", []
          {
              const auto pluck = testsignals::pluckedString (44100.0, 82.4, 12000);
              // 2560 samples starting at sample 8192 of the 12000-sample pluck, away from its
              // start.
              return std::vector<float> (pluck.begin() + 8192, pluck.begin() + 8192 + 2560);
          },
          1075 },
        { "LoudNoise96k", []
          { return testsignals::noise (2560, 3, 1.0f); },
          1280 },
        { "QuietSineOddLength", []
          { return testsignals::sine (48000.0, 73.42, 2559, 1.0e-4f); },
          1170 },
        { "ImpulseAtTheEnd", []
          { return testsignals::impulse (2560, 2559); },
          1280 },
        { "LagsBeyondAShortWindow", []
          { return testsignals::noise (100, 5, 0.5f); },
          150 },
        { "LongerThanPrepared", []
          { return testsignals::sine (96000.0, 82.41, 5120, 0.5f); },
          2341 },
    };
}

// Each instance is labelled by its case name, for example AtEveryLag/ClippedSine48k.
INSTANTIATE_TEST_SUITE_P (TunerEstimator, DifferenceFunctionMatchesTheDirectSum, ::testing::ValuesIn (windowCases()), [] (const auto& info)
                          { return std::string (info.param.name); });

class FloatDifferenceFunctionFollowsTheDirectSum : public ::testing::TestWithParam<WindowCase>
{
};

// In float transforms, for a curve that guides a search: the autocorrelation to about 1e-6 of the
// window's energy, so d to a few millionths of it.
TEST_P (FloatDifferenceFunctionFollowsTheDirectSum, AtEveryLag)
{
    const auto& c = GetParam();
    const auto x = c.window();
    const auto count = (int) x.size();

    DifferenceFunction<float> difference;
    difference.prepare (2560);

    std::vector<float> fast ((size_t) c.tauMax + 1, -1.0f), direct ((size_t) c.tauMax + 1, -1.0f);
    // r receives the autocorrelation per lag, from lag 0, and is compared separately below.
    std::vector<double> r ((size_t) c.tauMax + 1, -1.0), directR ((size_t) c.tauMax + 1, -1.0);
    difference.compute (x.data(), count, c.tauMax, fast.data(), r.data());
    DifferenceFunction<float>::computeDirect (x.data(), count, c.tauMax, direct.data(), directR.data());

    double energy = 0.0;
    for (const auto s : x)
        energy += (double) s * s;

    // The energy term here is 1e-5 instead of 1e-12, in line with float precision.
    for (int tau = 1; tau <= c.tauMax; ++tau)
        ASSERT_NEAR (fast[(size_t) tau], direct[(size_t) tau], 1.0e-5 * direct[(size_t) tau] + 1.0e-5 * energy) << "lag " << tau;
    // r is compared from lag 0, with only an absolute tolerance.
    for (int tau = 0; tau <= c.tauMax; ++tau)
        ASSERT_NEAR (r[(size_t) tau], directR[(size_t) tau], 1.0e-5 * energy) << "lag " << tau;
    EXPECT_EQ (fast[0], -1.0f);
}

INSTANTIATE_TEST_SUITE_P (TunerEstimator, FloatDifferenceFunctionFollowsTheDirectSum, ::testing::ValuesIn (windowCases()), [] (const auto& info)
                          { return std::string (info.param.name); });

// ASSERT_EQ, not NEAR: with every sample zero, compute must give exactly zero at every lag, with
// no rounding residue.
TEST (TunerEstimator, DifferenceOfAnAllZeroWindowIsExactlyZero)
{
    DifferenceFunction<double> difference;
    difference.prepare (2560);
    const std::vector<float> zeros (2560, 0.0f);
    std::vector<float> d (1171, -1.0f);

    difference.compute (zeros.data(), 2560, 1170, d.data());

    for (size_t tau = 1; tau < d.size(); ++tau)
        ASSERT_EQ (d[tau], 0.0f) << "lag " << tau;
}
} // namespace
