#include "dsp/amp/Waveshapers.h"

#include <gtest/gtest.h>

using namespace Waveshapers;

TEST (Waveshapers, CurvesPassThroughZero)
{
    EXPECT_EQ (padeCurve (0.0f), 0.0f);
    EXPECT_EQ (tubeStageCurve (0.0f), 0.0f);
    for (auto drive : {0.1f, 0.8f, 1.5f, 3.6f})
        EXPECT_EQ (biasedPadeCurve (0.0f, drive), 0.0f);
}

TEST (Waveshapers, BiasedCurveIsAsymmetric)
{
    // The bias gives even harmonics: the two half-waves differ.
    EXPECT_NE (biasedPadeCurve (0.5f, 1.0f), -biasedPadeCurve (-0.5f, 1.0f));
    for (auto x : {0.1f, 0.7f, 3.0f})
        EXPECT_EQ (postBloomCurve (-x), -postBloomCurve (x));
}

TEST (Waveshapers, SoftClipReachesAndHoldsFullScale)
{
    EXPECT_FLOAT_EQ (softClipCurve (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (softClipCurve (-1.0f), -1.0f);
    EXPECT_EQ (softClipCurve (2.0f), 1.0f);
}

TEST (Waveshapers, SoftClipNeverFoldsHotInputBack)
{
    for (float x = 0.75f; x < 100.0f; x *= 1.1f)
    {
        EXPECT_EQ (softClipCurve (x), 1.0f) << x;
        EXPECT_EQ (softClipCurve (-x), -1.0f) << x;
    }
}

TEST (Waveshapers, TubeStageMatchesItsTanhForm)
{
    for (float x = -4.0f; x <= 4.0f; x += 0.01f)
        EXPECT_NEAR (tubeStageCurve (x), std::tanh (padeCurve (1.12f * x) + 0.05f) - std::tanh (0.05f), 2.0e-7f) << x;
}
