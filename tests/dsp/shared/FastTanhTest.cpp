#include "dsp/shared/FastTanh.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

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

// Floats spread over every bit pattern (both branches, zeros, denormals, infinities, NaNs) in
// blocks of every length up to two batches and a tail, at an offset that leaves them unaligned.
TEST (FastTanh, BlockGivesTheBitsOfTheSampleForm)
{
    std::vector<float> input;
    for (std::uint64_t bits = 0; bits <= 0xffffffff; bits += 65537)
    {
        input.push_back (floatbits::fromBits (static_cast<std::uint32_t> (bits)));
    }

    auto differences = 0;
    std::vector<float> block (input.size() + 1);
    for (int n = 1; n <= 17; ++n)
    {
        std::copy (input.begin(), input.end(), block.begin() + 1);
        for (size_t start = 0; start + (size_t) n <= input.size(); start += (size_t) n)
            fastTanhBlock (block.data() + 1 + start, n);

        for (size_t i = 0; i < input.size() - input.size() % (size_t) n; ++i)
        {
            const auto expected = fastTanh (input[i]);
            if (floatbits::bitsOf (expected) != floatbits::bitsOf (block[i + 1]) && differences++ == 0)
                ADD_FAILURE() << std::hexfloat << "block of " << n << ", fastTanh (" << input[i] << "): " << block[i + 1] << " instead of " << expected;
        }
    }
    EXPECT_EQ (differences, 0);
}
