#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/ExpfBatch.h"
#include "dsp/shared/LibraryQuads.h"

#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
namespace
{
using namespace floatbits;

template <class Quad>
[[gnu::always_inline]] inline int expOfFour (const float* in, float* out)
{
    Lanes::store (out, ExpfBatch::exp<Quad> (Lanes::load<Lanes::Floats<4>> (in)));
    return 4;
}

/** Four lanes through the build of the batch that copies the library's expf here. */
void batchExp (const float* in, float* out)
{
    GALDREN_IN_LIBRARY_QUADS (expOfFour<Quad> (in, out));
}

/** Every stride-th float from first up to last through the batch and std::exp; the number of
    inputs whose bits differ, the first one reported. */
int countDifferences (std::uint32_t first, std::uint32_t last, std::uint32_t stride)
{
    auto differences = 0;
    float in[4], out[4];
    for (std::uint64_t bits = first; bits <= last;)
    {
        for (auto& v : in)
        {
            v = fromBits ((std::uint32_t) std::min<std::uint64_t> (bits, last));
            bits += stride;
        }
        batchExp (in, out);
        for (int k = 0; k < 4; ++k)
            if (bitsOf (out[k]) != bitsOf (std::exp (in[k])) && differences++ == 0)
                ADD_FAILURE() << std::hexfloat << "exp (" << in[k] << "): " << out[k] << " instead of " << std::exp (in[k]);
    }
    return differences;
}
} // namespace

class ExpfBatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (CpuDispatch::libraryMaths() == CpuDispatch::LibraryMaths::other)
            GTEST_SKIP() << "the C library runs a build of expf that the batch does not copy";
    }
};

// Every float from 1 (the smallest argument fastTanh takes the exponential of) past the largest
// float's logarithm, where the library turns to +inf. The library's two builds differ at one of
// them (0x1.04845ep+5), so the batch has to follow the build that runs.
TEST_F (ExpfBatchTest, GivesTheLibrarysBitsForEveryFloatFromOneToBeyondOverflow)
{
    EXPECT_EQ (countDifferences (bitsOf (1.0f), bitsOf (89.0f), 1), 0);
}

TEST_F (ExpfBatchTest, GivesTheLibrarysBitsBelowOneAndFarBeyondOverflow)
{
    EXPECT_EQ (countDifferences (0, bitsOf (1.0f), 251), 0);
    EXPECT_EQ (countDifferences (bitsOf (89.0f), bitsOf (std::numeric_limits<float>::max()), 251), 0);

    const float in[4] = { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(), 0.0f };
    float out[4];
    batchExp (in, out);
    EXPECT_EQ (out[0], std::numeric_limits<float>::infinity());
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ (bitsOf (out[k]), bitsOf (std::exp (in[k]))) << k;
}
#endif
