#include "dsp/shared/PreciseBiquad.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace testsignals;

/** The filter's own designs run in long double: what a biquad of these coefficients gives. */
std::vector<float> exactly (const BiquadCoefficients& c, const std::vector<float>& x)
{
    long double s1 = 0.0L, s2 = 0.0L;
    std::vector<float> y;

    for (const auto sample : x)
    {
        const long double v = sample;
        const auto out = c.b0 * v + s1;
        s1 = c.b1 * v - c.a1 * out + s2;
        s2 = c.b2 * v - c.a2 * out;
        y.push_back ((float) out);
    }

    return y;
}
} // namespace

// A 25 Hz high-pass at 192 kHz: single precision's states leave a noise below the corner some
// -55 dB under a plucked note; the double states give the filter's own output.
TEST (PreciseBiquad, LowCornerAtAHighRateGivesTheFiltersOwnOutput)
{
    constexpr double fs = 192000.0;
    const auto design = BiquadDesign::highPass (fs, 25.0f, 0.707f);
    const auto input = pluckedString (fs, 82.4, (int) fs, 0.5f, 3);
    const auto reference = exactly (design, input);

    PreciseBiquad precise;
    precise.setCoefficients (design);
    auto output = input;
    precise.process (output.data(), (int) output.size());

    Biquad single;
    single.setCoefficients (design);
    auto singleOutput = input;
    single.process (singleOutput.data(), (int) singleOutput.size());

    EXPECT_LT (differenceDb (reference, output), -120.0);
    EXPECT_GT (differenceDb (reference, singleOutput), -80.0); // the fault it mends
}
