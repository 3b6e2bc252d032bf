#include "dsp/shared/BlockSine.h"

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

/** How many of in's values the block form gives with other bits than std::sin. */
int countDifferences (const std::vector<float>& in)
{
    std::vector<float> out (in.size());
    BlockSine::compute (in.data(), out.data(), static_cast<int> (in.size()));

    int differences = 0;
    for (size_t i = 0; i < in.size(); ++i)
        if (bitsOf (out[i]) != bitsOf (std::sin (in[i])))
            if (++differences <= 5)
                ADD_FAILURE() << "sin (" << in[i] << "): " << out[i] << " against " << std::sin (in[i]);
    return differences;
}
} // namespace

// Every float with 2^-12 <= |x| < 120 (the range the block form evaluates itself), in chunks.
TEST (BlockSine, GivesTheLibraryBitsForEveryFloatInItsRange)
{
    constexpr std::uint32_t first = 0x39800000u; // 2^-12
    constexpr std::uint32_t end = 0x42f00000u;   // 120
    constexpr std::uint32_t chunk = 1u << 20;
    std::vector<float> in;

    for (const std::uint32_t sign : { 0u, 0x80000000u })
        for (auto start = first; start < end; start += chunk)
        {
            in.clear();
            for (auto bits = start; bits < std::min (end, start + chunk); ++bits)
                in.push_back (fromBits (bits | sign));
            ASSERT_EQ (countDifferences (in), 0) << "from " << in.front();
        }
}

// The edges of that range and what lies beyond it, at every position in a batch, in the tail
// and before and after whole batches (which go on in batches after the library's samples), in
// place.
TEST (BlockSine, HandsTheEdgesToTheLibrary)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const float edges[] { 0.0f, -0.0f, 1.0e-40f, -1.0e-40f, 0x1p-126f, std::nextafter (0x1p-12f, 0.0f), 0x1p-12f, -0x1p-12f,
                          0.75f, 0.7853982f, 3.1415927f, std::nextafter (120.0f, 0.0f), 120.0f, -120.0f, 1000.0f, 1.0e30f,
                          std::numeric_limits<float>::max(), inf, -inf, std::numeric_limits<float>::quiet_NaN() };

    for (int length = 1; length <= 25; ++length)
        for (const auto edge : edges)
            for (int position = 0; position < length; ++position)
            {
                std::vector<float> in (static_cast<size_t> (length), 0.5f);
                in[static_cast<size_t> (position)] = edge;
                std::vector<float> out (in);
                BlockSine::compute (out.data(), out.data(), length);

                for (size_t i = 0; i < in.size(); ++i)
                {
                    const auto expected = std::sin (in[i]);
                    EXPECT_TRUE (bitsOf (out[i]) == bitsOf (expected) || (std::isnan (out[i]) && std::isnan (expected)))
                        << "sin (" << in[i] << ") at " << i << " of " << length;
                }
            }
}
