/*
 * Checks that SplitComplex::split turns n interleaved complex values into separate runs of real
 * and imaginary parts, and that interleave puts them back in their first order. Both calls write
 * into buffers with one guard float at each end. The test compares bits and checks that the guards
 * are unchanged.
 */
#include "dsp/shared/SplitComplex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// The parameter is n, the number of complex values, so each buffer holds 2n floats.
class SplitComplexLayout : public ::testing::TestWithParam<size_t>
{
};
} // namespace

// Whole batches and the values after them land where a value-by-value copy puts them, bit for
// bit (NaN payloads and signed zeros included), and the floats around them stay untouched.
TEST_P (SplitComplexLayout, SplitAndInterleaveMoveEachValueToItsPlace)
{
    const auto n = GetParam();
    std::mt19937 random (11u);
    std::vector<float> interleaved (2 * n);

    for (auto& x : interleaved)
    {
        // Random 32-bit patterns can be any float, NaNs with payloads among them, so every
        // comparison below uses memcmp instead of ==.
        const auto bits = static_cast<std::uint32_t> (random());
        std::memcpy (&x, &bits, sizeof (x));
    }

    constexpr auto untouched = 5.0f;
    // Reals go to indices 1 to n, imaginaries to n+1 to 2n, and the guards sit at 0 and 2n+1: for
    // n = 3 the reals fill 1 to 3, the imaginaries 4 to 6, and 7 is a guard.
    std::vector<float> parts (2 * n + 2, untouched);
    SplitComplex::split (interleaved.data(), parts.data() + 1, parts.data() + 1 + n, n);

    for (size_t k = 0; k < n; ++k)
    {
        EXPECT_EQ (std::memcmp (&parts[1 + k], &interleaved[2 * k], sizeof (float)), 0) << "real " << k;
        EXPECT_EQ (std::memcmp (&parts[1 + n + k], &interleaved[2 * k + 1], sizeof (float)), 0) << "imaginary " << k;
    }

    EXPECT_EQ (parts.front(), untouched);
    EXPECT_EQ (parts.back(), untouched);

    std::vector<float> back (2 * n + 2, untouched);
    SplitComplex::interleave (parts.data() + 1, parts.data() + 1 + n, back.data() + 1, n);
    EXPECT_EQ (std::memcmp (back.data() + 1, interleaved.data(), 2 * n * sizeof (float)), 0);
    EXPECT_EQ (back.front(), untouched);
    EXPECT_EQ (back.back(), untouched);
}

// Some counts divide evenly by 4 and 8 and others leave a remainder, so both whole-batch copies
// and leftover values are run, down to a single value.
INSTANTIATE_TEST_SUITE_P (SplitComplex,
                          SplitComplexLayout,
                          ::testing::Values (1, 3, 4, 7, 8, 16, 19, 128),
                          [] (const auto& info)
                          { return std::to_string (info.param) + "Values"; });
