#include "dsp/shared/BlockTanh.h"

#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using floatbits::bitsOf;
using floatbits::fromBits;

bool sameValue (float a, float b)
{
    return bitsOf (a) == bitsOf (b) || (std::isnan (a) && std::isnan (b));
}

/** The block form over in must give std::tanh's bits everywhere. */
void expectLibraryValues (const std::vector<float>& in)
{
    std::vector<float> out (in.size());
    BlockTanh::compute (in.data(), out.data(), static_cast<int> (in.size()));

    int differences = 0;
    for (size_t i = 0; i < in.size() && differences < 5; ++i)
        if (! sameValue (out[i], std::tanh (in[i])))
        {
            ++differences;
            ADD_FAILURE() << "tanh (" << in[i] << "): " << out[i] << " against " << std::tanh (in[i]);
        }
}

/** Every float between the two bit patterns (both signs), or every stride-th one. */
std::vector<float> floatsBetween (std::uint32_t first, std::uint32_t end, std::uint32_t stride = 1)
{
    std::vector<float> in;
    for (const std::uint32_t sign : { 0u, 0x80000000u })
        for (auto bits = first; bits < end; bits += stride)
            in.push_back (fromBits (bits | sign));
    return in;
}
} // namespace

// Every float of |x| < 9 is checked by running this sweep with stride 1 (a few minutes); the
// suite takes every 97th, plus every float around the bounds where the library switches form:
// the tiny-input return, expm1's unreduced range, its k = -+1 range, and |x| = 1.
TEST (BlockTanh, GivesTheLibraryBitsBelowNine)
{
    expectLibraryValues (floatsBetween (0, 0x41100000u, 97));

    for (const auto bound : { 0x24000000u, 0x32800000u, 0x3e317218u, 0x3f051592u, 0x3f800000u, 0x40000000u })
        expectLibraryValues (floatsBetween (bound - 20000, bound + 20000));
}

// Batches holding a value the block form does not evaluate go to the library whole; the tail
// after the last full batch too. In place as well.
TEST (BlockTanh, HandsWhatItDoesNotEvaluateToTheLibrary)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const float odd[] { 9.0f, -9.0f, 12.5f, 22.0f, 1.0e30f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 0.0f, -0.0f, 1.0e-40f };

    for (int length = 1; length <= 17; ++length)
        for (const auto value : odd)
            for (int position = 0; position < length; ++position)
            {
                std::vector<float> in (static_cast<size_t> (length));
                for (size_t i = 0; i < in.size(); ++i)
                    in[i] = 0.7f * static_cast<float> (i) - 4.0f;
                in[static_cast<size_t> (position)] = value;

                std::vector<float> out (in);
                BlockTanh::compute (out.data(), out.data(), length);
                for (size_t i = 0; i < in.size(); ++i)
                    EXPECT_TRUE (sameValue (out[i], std::tanh (in[i]))) << "tanh (" << in[i] << ") at " << i << " of " << length;
            }
}
