/*
 * Tests how UnmudActivity smooths a cut depth in dB into a light level. Each update takes one
 * block's cut, its length and the sample rate. The tests check the level each steady cut settles
 * to, how fast it rises and falls, which readings cutFromReading turns into a cut, and that a zero
 * rate leaves the state as it is.
 */
#include "processor/UnmudActivity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480; // 10 ms

// 200 blocks of 480 samples at 48 kHz make 2 s, long enough for both the 8 ms rise and the slower
// fall to reach their target within the tolerances below.
float settle (UnmudActivity& activity, float cutDb)
{
    for (int block = 0; block < 200; ++block)
        activity.update (cutDb, blockSize, sampleRate);

    return activity.state();
}
} // namespace

TEST (UnmudActivity, SteadyCutMapsOntoTheLight)
{
    UnmudActivity activity;
    EXPECT_EQ (settle (activity, 0.5f), 0.0f);
    EXPECT_NEAR (settle (activity, 6.0f), 1.0f, 1.0e-6f);
    EXPECT_EQ (activity.value(), activity.state());

    // Deeper cuts keep rising behind a light that stays full.
    EXPECT_NEAR (settle (activity, 20.0f), 0.55f + 0.45f * 11.5f / 5.5f, 1.0e-5f);
    // The state has settled near 1.49 here, yet value stays at 1, so value is the state capped at
    // full.
    EXPECT_EQ (activity.value(), 1.0f);
}

TEST (UnmudActivity, RisesFastAndFallsSlowly)
{
    UnmudActivity activity;
    activity.update (6.0f, blockSize, sampleRate);
    // One 10 ms block from rest with an 8 ms rise constant gives 1 − e^(−1.25), about 0.713.
    EXPECT_NEAR (activity.state(), 1.0f - std::exp (-0.01f / 0.008f), 1.0e-6f);

    settle (activity, 6.0f);
    // Nine 10 ms blocks toward a cut of zero bring the state from 1 down to e^−1, about 0.368, so
    // the fall takes 90 ms per time constant.
    for (int block = 0; block < 9; ++block)
        activity.update (0.0f, blockSize, sampleRate);
    EXPECT_NEAR (activity.state(), std::exp (-1.0f), 1.0e-4f);
}

TEST (UnmudActivity, ReadingsWithoutACutGiveNone)
{
    EXPECT_EQ (UnmudActivity::cutFromReading (-1000.0f), 0.0f);
    EXPECT_EQ (UnmudActivity::cutFromReading (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (UnmudActivity::cutFromReading (-std::numeric_limits<float>::infinity()), 0.0f);
    // A reading this close to zero counts as no cut, while −6 gives a 6 dB cut with its sign
    // flipped.
    EXPECT_EQ (UnmudActivity::cutFromReading (-0.0005f), 0.0f);
    EXPECT_EQ (UnmudActivity::cutFromReading (-6.0f), 6.0f);
}

TEST (UnmudActivity, NoSampleRateHoldsTheState)
{
    UnmudActivity activity;
    settle (activity, 6.0f);
    const auto before = activity.state();
    // With a zero sample rate the state must stay exactly where it was.
    activity.update (0.0f, blockSize, 0.0);
    EXPECT_EQ (activity.state(), before);
}
