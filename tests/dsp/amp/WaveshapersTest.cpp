/*
 * Checks the waveshaper curves: that they pass through zero, that the biased curve is asymmetric
 * while the post-bloom tanh is odd, that the soft clip reaches and holds full scale without
 * folding back, and that the block tube stage matches its tanh form.
 */
#include "dsp/amp/Waveshapers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Waveshapers;

namespace
{
template <typename Block>
float ofOne (Block&& block, float x)
{
    // Runs a block function on a single sample in place, so block-only shapers can be tested like
    // scalar curves.
    block (&x, 1);
    return x;
}

float tubeStage (float x)
{
    return ofOne ([] (float* v, int n) { tubeStageBlock (v, n, 1.0f); }, x);
}

float postBloom (float x)
{
    return ofOne ([] (float* v, int n) { scaledTanhBlock (v, n, postBloomDrive); }, x);
}
} // namespace

TEST (Waveshapers, CurvesPassThroughZero)
{
    EXPECT_EQ (padeCurve (0.0f), 0.0f);
    EXPECT_EQ (tubeStage (0.0f), 0.0f);
    for (auto drive : {0.1f, 0.8f, 1.5f, 3.6f})
        EXPECT_EQ (biasedPadeCurve (0.0f, drive), 0.0f);
}

TEST (Waveshapers, BiasedCurveIsAsymmetric)
{
    // The bias gives even harmonics: the two half-waves differ.
    EXPECT_NE (biasedPadeCurve (0.5f, 1.0f), -biasedPadeCurve (-0.5f, 1.0f));
    for (auto x : {0.1f, 0.7f, 3.0f})
        EXPECT_EQ (postBloom (-x), -postBloom (x));
}

TEST (Waveshapers, SoftClipReachesAndHoldsFullScale)
{
    EXPECT_FLOAT_EQ (softClipCurve (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (softClipCurve (-1.0f), -1.0f);
    EXPECT_EQ (softClipCurve (2.0f), 1.0f);
}

TEST (Waveshapers, SoftClipNeverFoldsHotInputBack)
{
    // Steps by a factor of 1.1 from 0.75 to just under 100, about fifty inputs on each side.
    for (float x = 0.75f; x < 100.0f; x *= 1.1f)
    {
        EXPECT_EQ (softClipCurve (x), 1.0f) << x;
        EXPECT_EQ (softClipCurve (-x), -1.0f) << x;
    }
}

TEST (Waveshapers, TubeStageMatchesItsTanhForm)
{
    std::vector<float> x;
    for (float v = -4.0f; v <= 4.0f; v += 0.01f)
        x.push_back (v);
    auto y = x;
    tubeStageBlock (y.data(), (int) y.size(), 1.0f);

    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR (y[i], std::tanh (padeCurve (1.12f * x[i]) + 0.05f) - std::tanh (0.05f), 2.0e-7f) << x[i];
}
