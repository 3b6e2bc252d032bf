#include "dsp/shared/FastTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
/** Distance in representable floats between two finite values of the same sign. */
int ulpDistance (float a, float b)
{
    int steps = 0;
    for (auto v = std::min (a, b); v < std::max (a, b) && steps < 100; v = std::nextafter (v, std::max (a, b)))
        ++steps;
    return steps;
}

/** tanh rounded once, from double. */
float reference (float x)
{
    return static_cast<float> (std::tanh (static_cast<double> (x)));
}
} // namespace

// Swept densely over the range the waveshapers see, and sparsely far beyond it. (The C library's
// tanhf itself is up to two ulps away from the rounded value.)
TEST (FastTanh, StaysWithinOneUlpOfTheRoundedValue)
{
    auto worst = 0;

    for (auto x = -12.0f; x <= 12.0f; x += 1.0e-4f)
        worst = std::max (worst, ulpDistance (fastTanh (x), reference (x)));

    for (const auto x : { 1.0e-30f, 1.0e-8f, 0.49999997f, 0.5f, 0.50000006f, 20.0f, 50.0f, 1.0e10f })
    {
        worst = std::max (worst, ulpDistance (fastTanh (x), reference (x)));
        worst = std::max (worst, ulpDistance (fastTanh (-x), reference (-x)));
    }

    EXPECT_LE (worst, 1);
}

TEST (FastTanh, KeepsZeroSignInfinitiesAndNaN)
{
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
    EXPECT_TRUE (std::signbit (fastTanh (-0.0f)));
    EXPECT_EQ (fastTanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (fastTanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_TRUE (std::isnan (fastTanh (std::numeric_limits<float>::quiet_NaN())));

    for (const auto x : { 0.1f, 0.7f, 3.0f })
        EXPECT_EQ (fastTanh (-x), -fastTanh (x)) << x;
}
