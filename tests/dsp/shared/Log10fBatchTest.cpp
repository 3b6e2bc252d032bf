#include "dsp/shared/Log10fBatch.h"

#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using namespace floatbits;

/** Every stride-th float (bit patterns) from first to last through log10Block and std::log10;
    the number that differ in their bits, the first one reported. */
int countDifferences (std::uint32_t first, std::uint32_t last, std::uint32_t stride)
{
    std::vector<float> x;
    for (std::uint64_t bits = first; bits <= last; bits += stride)
    {
        x.push_back (fromBits ((std::uint32_t) bits));
    }

    auto y = x;
    log10Block (y.data(), (int) y.size());

    auto differences = 0;
    for (size_t i = 0; i < x.size(); ++i)
        if (bitsOf (y[i]) != bitsOf (std::log10 (x[i])) && differences++ == 0)
            ADD_FAILURE() << std::hexfloat << "log10 (" << x[i] << "): " << y[i] << " instead of " << std::log10 (x[i]);
    return differences;
}
} // namespace

// Every float over four octaves around 1 (each mantissa with exponents on both sides of 0), and
// a sweep of all bit patterns: zeros, denormals, negatives, infinities and NaNs take the
// library's other paths.
TEST (Log10fBatch, GivesTheLibrarysBits)
{
    EXPECT_EQ (countDifferences (bitsOf (0.25f), bitsOf (4.0f), 1), 0);
    EXPECT_EQ (countDifferences (0, 0xffffffff, 997), 0);
    EXPECT_EQ (countDifferences (bitsOf (std::numeric_limits<float>::max()) - 5, bitsOf (std::numeric_limits<float>::infinity()) + 5, 1), 0);
    EXPECT_EQ (countDifferences (0, 40, 1), 0);
}
