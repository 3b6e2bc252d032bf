#include "dsp/shared/LaneClamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
float branching (float x, float lo, float hi)
{
    return std::isfinite (x) ? (x < lo ? lo : std::min (hi, x)) : 0.0f;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

// Every value class around both limits, signed zeros and the non-finite ones: the lane form
// must give the bits of the branching one.
TEST (LaneClamp, GivesTheBitsOfTheBranchingForm)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const float limits[][2] { { -8.0f, 8.0f }, { -6.0f, 6.0f }, { -0.5f, 2.0f }, { -3.0e38f, 1.0e-30f } };

    for (const auto& [lo, hi] : limits)
        for (const auto x : { 0.0f, -0.0f, lo, hi, std::nextafter (lo, -inf), std::nextafter (lo, inf), std::nextafter (hi, inf),
                              std::nextafter (hi, -inf), 0.5f * (lo + hi), 1.0e-40f, -1.0e-40f, std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::lowest(), inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::quiet_NaN() })
            EXPECT_TRUE (sameBits (laneClampedOrZero (x, lo, hi), branching (x, lo, hi))) << x << " in " << lo << " .. " << hi;
}
