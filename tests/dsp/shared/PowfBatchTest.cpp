#include "dsp/shared/PowfBatch.h"

#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using namespace floatbits;

/** Every stride-th float from first to last (bit patterns). */
std::vector<float> floatsBetween (float first, float last, std::uint32_t stride)
{
    std::vector<float> values;
    const auto a = std::min (bitsOf (first), bitsOf (last)), b = std::max (bitsOf (first), bitsOf (last));
    for (std::uint64_t bits = a; bits <= b; bits += stride)
        values.push_back (fromBits ((std::uint32_t) bits));
    return values;
}

/** Inputs whose powers differ in their bits from std::pow's; the first one reported. */
int countDifferences (const float* x, int xStep, const float* y, int yStep, const float* out, int n)
{
    auto differences = 0;
    for (int i = 0; i < n; ++i)
    {
        const auto expected = std::pow (x[i * xStep], y[i * yStep]);
        if (bitsOf (out[i]) != bitsOf (expected) && differences++ == 0)
            ADD_FAILURE() << std::hexfloat << "pow (" << x[i * xStep] << ", " << y[i * yStep] << "): " << out[i] << " instead of " << expected;
    }
    return differences;
}

int differencesWithExponent (const std::vector<float>& x, float y)
{
    auto out = x;
    powBlock (x.data(), y, out.data(), (int) x.size());
    return countDifferences (x.data(), 1, &y, 0, out.data(), (int) x.size());
}

int differencesWithBase (float x, const std::vector<float>& y)
{
    auto out = y;
    powBlock (x, y.data(), out.data(), (int) y.size());
    return countDifferences (&x, 0, y.data(), 1, out.data(), (int) y.size());
}

constexpr auto infinity = std::numeric_limits<float>::infinity();
constexpr auto quietNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

// The uses: |x|^1.1 (the 7170's third stage) and 10^y for y down to -5 (dB to gain). Every float
// over two octaves of x (every mantissa, on both sides of the table's split) and over y from -5
// to -1, and a sweep of all bit patterns, which meets zeros, denormals, negatives, infinities
// and NaNs on the library's other paths.
TEST (PowfBatch, GivesTheLibrarysBits)
{
    EXPECT_EQ (differencesWithExponent (floatsBetween (0.5f, 2.0f, 1), 1.1f), 0);
    EXPECT_EQ (differencesWithExponent (floatsBetween (0.0f, -quietNaN, 997), 1.1f), 0);
    EXPECT_EQ (differencesWithBase (10.0f, floatsBetween (-5.0f, -1.0f, 1)), 0);
    EXPECT_EQ (differencesWithBase (10.0f, floatsBetween (0.0f, -quietNaN, 997)), 0);

    const std::vector<float> odd {0.0f, -0.0f, 1.0f, -1.0f, 1.0e-40f, infinity, -infinity, quietNaN, 2.0f, 0.5f, 1.0e30f, 1.0e-30f};
    for (const auto y : odd)
    {
        EXPECT_EQ (differencesWithExponent (odd, y), 0) << y;
        EXPECT_EQ (differencesWithBase (y, odd), 0) << y;
    }
}

// Blocks of every length up to two batches and a tail, written over their input.
TEST (PowfBatch, BlocksOfAnyLengthInPlace)
{
    const auto x = floatsBetween (0.01f, 100.0f, 30011);
    for (int n = 1; n <= 9; ++n)
    {
        std::vector<float> out (x.begin(), x.begin() + n);
        powBlock (out.data(), 1.1f, out.data(), n);
        const auto y = 1.1f;
        EXPECT_EQ (countDifferences (x.data(), 1, &y, 0, out.data(), n), 0) << n;
    }
}
