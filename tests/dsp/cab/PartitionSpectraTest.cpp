/*
 * Checks that PartitionSpectra::sumProducts sums each bin's complex products in a fixed order.
 * Random spectra are written partition by partition, with mirrorNewest and advance between writes.
 * A scalar loop then repeats the sum in that order, and each bin must match it bit for bit. Bins
 * outside the requested range must keep their fill value.
 */
#include "dsp/cab/PartitionSpectra.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace
{
struct SumCase
{
    const char* name;
    // first and partitions bound the partitions summed; binBegin and binEnd bound the bins, with
    // bin fftSize / 2 allowed.
    size_t fftSize, partitions, first, binBegin, binEnd;
};

class PartitionSpectraSums : public ::testing::TestWithParam<SumCase>
{
};

// Compares bit patterns, which is stricter than ==: it tells +0 from -0.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

// Each bin is summed over the partitions from the last down to the first, the real part as
// (re + ar br) - ai bi and the imaginary part as (im + ar bi) + ai br, whatever the bins' range
// and however many lanes take them at once: the convolvers' samples rest on that order.
TEST_P (PartitionSpectraSums, FollowThePartitionOrderBitForBit)
{
    const auto& c = GetParam();
    PartitionSpectra spectra;
    spectra.allocate (c.partitions, c.fftSize);

    // The fixed seed makes each case repeatable.
    std::mt19937 random (5u);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);

    for (size_t j = 0; j < c.partitions; ++j)
    {
        // Each spectrum holds fftSize + 1 floats: real parts at [0, half), imaginary parts at
        // [half, fftSize), and bin half's real part alone at index fftSize.
        for (size_t i = 0; i <= c.fftSize; ++i)
        {
            spectra.response (j)[i] = value (random);
            spectra.newestInput()[i] = value (random);
        }

        spectra.mirrorNewest (j + 1);

        // No advance after the last partition.
        if (j + 1 < c.partitions)
            spectra.advance();
    }

    // The 7.0 fill shows that bins in range are overwritten, since the reference starts at 0, and
    // that other bins stay untouched.
    std::vector<float> out (c.fftSize + 1, 7.0f);
    spectra.sumProducts (out.data(), c.first, c.partitions, c.binBegin, c.binEnd);

    const auto half = c.fftSize / 2;

    for (auto k = c.binBegin; k < c.binEnd; ++k)
    {
        auto re = 0.0f, im = 0.0f;

        // Runs from the last partition down to first; when first equals partitions, as in
        // NoPartitions, it runs zero times and expects 0.
        for (auto j = c.partitions; j-- > c.first;)
        {
            const auto *a = spectra.input (j), *b = spectra.response (j);

            if (k == half)
            {
                re = re + a[c.fftSize] * b[c.fftSize];
                continue;
            }

            re = (re + a[k] * b[k]) - a[half + k] * b[half + k];
            im = (im + a[k] * b[half + k]) + a[half + k] * b[k];
        }

        if (k == half)
        {
            EXPECT_TRUE (sameBits (out[c.fftSize], re)) << "last bin";
            continue;
        }

        EXPECT_TRUE (sameBits (out[k], re)) << "bin " << k << " real";
        EXPECT_TRUE (sameBits (out[half + k], im)) << "bin " << k << " imaginary";
    }

    // Bins outside the range stay as they were.
    for (size_t k = 0; k < half; ++k)
        EXPECT_TRUE ((k >= c.binBegin && k < c.binEnd) || out[k] == 7.0f) << "bin " << k;
}

INSTANTIATE_TEST_SUITE_P (PartitionSpectra,
                          PartitionSpectraSums,
                          ::testing::Values (SumCase{ "TwoPoints", 2, 3, 0, 0, 2 },
                                             SumCase{ "HeadOfBlock16", 32, 16, 1, 0, 17 },
                                             SumCase{ "OnePartition", 32, 1, 0, 0, 17 },
                                             SumCase{ "NoPartitions", 32, 4, 4, 0, 17 },
                                             SumCase{ "ShareOfARun", 256, 29, 0, 16, 32 },
                                             SumCase{ "LastShareOfARun", 256, 29, 0, 112, 129 },
                                             SumCase{ "ShareOf24Bins", 1024, 9, 0, 480, 504 },
                                             SumCase{ "UnevenRange", 128, 5, 2, 3, 45 },
                                             SumCase{ "LastBinAlone", 64, 6, 0, 32, 33 },
                                             SumCase{ "HeadOfBlock128", 256, 40, 1, 0, 129 }),
                          [] (const auto& info)
                          { return std::string (info.param.name); });
