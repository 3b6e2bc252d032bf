#include "dsp/tuner/SquareSums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
/** Samples whose squares span many octaves, so that a sum taken in another order rounds
    differently. */
std::vector<float> samples (int count)
{
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f), octaves (-12.0f, 3.0f);
    std::vector<float> x ((size_t) count);
    for (auto& v : x)
        v = value (random) * std::exp2 (octaves (random));
    return x;
}

/** The sum of weight (i) x[i]^2 as the sums promise it in every build: eight float sums, sample i
    in sum i % 8, over each block of 64, added up in double in their order; the rest one by one. */
template <typename Weight>
double eightSumsOf (const std::vector<float>& x, Weight weight)
{
    auto total = 0.0;
    size_t i = 0;
    for (; i + 64 <= x.size(); i += 64)
    {
        float sums[8] {};
        for (auto j = i; j < i + 64; ++j)
            sums[j % 8] += weight ((float) j) * x[j] * x[j];
        for (const auto sum : sums)
            total += sum;
    }
    for (; i < x.size(); ++i)
        total += weight ((float) i) * x[i] * x[i];
    return total;
}

struct SumCase
{
    const char* name;
    double (*sum) (const std::vector<float>& x);
    double (*expected) (const std::vector<float>& x);
};

const SumCase sumCases[] {
    { "Plain",
      [] (const std::vector<float>& x) { return SquareSums::plain (x.data(), (int) x.size()); },
      [] (const std::vector<float>& x) { return eightSumsOf (x, [] (float) { return 1.0f; }); } },
    { "WeightedDown",
      [] (const std::vector<float>& x) { return SquareSums::weighted (x.data(), (int) x.size(), (float) x.size(), -1.0f); },
      [] (const std::vector<float>& x) { return eightSumsOf (x, [n = (float) x.size()] (float i) { return n - i; }); } },
    { "WeightedUp",
      [] (const std::vector<float>& x) { return SquareSums::weighted (x.data(), (int) x.size(), 1.0f, 1.0f); },
      [] (const std::vector<float>& x) { return eightSumsOf (x, [] (float i) { return 1.0f + i; }); } },
};

class SquareSumsOrder : public ::testing::TestWithParam<SumCase>
{
};
} // namespace

// In the lanes of either build (the suite runs once more in the baseline's), every sum is the
// same double, bit for bit, around the block edges and over a whole window.
TEST_P (SquareSumsOrder, GivesTheEightSumsInEveryBuild)
{
    for (const auto count : { 0, 1, 7, 8, 9, 63, 64, 65, 71, 72, 200, 2560 })
    {
        const auto x = samples (count);
        EXPECT_EQ (GetParam().sum (x), GetParam().expected (x)) << count << " samples";
    }
}

INSTANTIATE_TEST_SUITE_P (Tuner, SquareSumsOrder, ::testing::ValuesIn (sumCases), [] (const auto& info) { return std::string (info.param.name); });
