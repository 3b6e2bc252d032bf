#include "dsp/shared/LaneWidth.h"
#include "dsp/shared/Lanes.h"

#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using floatbits::bitsOf;

float branching (float x, float lo, float hi)
{
    return std::isfinite (x) ? (x < lo ? lo : std::min (hi, x)) : 0.0f;
}

/** x in lane k of a batch of Width, the others holding values of every kind. */
template <int Width>
Lanes::Floats<Width> batchWith (float x, int k)
{
    auto v = Lanes::splat<Lanes::Floats<Width>> (1.5f);
    for (int lane = 0; lane < Width; ++lane)
        v[lane] = lane % 3 == 0 ? -1.0e30f : (lane % 3 == 1 ? std::numeric_limits<float>::quiet_NaN() : 0.25f);
    v[k] = x;
    return v;
}

template <int Width>
Lanes::Ints<Width> maskWith (std::initializer_list<int> setLanes)
{
    Lanes::Ints<Width> mask {};
    for (const auto k : setLanes)
        mask[k] = -1;
    return mask;
}

/** anyOf and allOf of the masks with one lane set, with one lane clear, with all and none. */
template <int Width>
void expectReductions()
{
    using Lanes::allOf;
    using Lanes::anyOf;
    EXPECT_FALSE (anyOf (maskWith<Width> ({})));
    EXPECT_FALSE (allOf (maskWith<Width> ({})));

    auto all = maskWith<Width> ({});
    for (int k = 0; k < Width; ++k)
    {
        all[k] = -1;
        auto allButOne = all;
        for (int lane = k + 1; lane < Width; ++lane)
            allButOne[lane] = -1;
        allButOne[k] = 0;

        EXPECT_TRUE (anyOf (maskWith<Width> ({ k }))) << "lane " << k << " of " << Width;
        EXPECT_FALSE (allOf (maskWith<Width> ({ k }))) << "lane " << k << " of " << Width;
        EXPECT_TRUE (anyOf (allButOne)) << "all but lane " << k << " of " << Width;
        EXPECT_FALSE (allOf (allButOne)) << "all but lane " << k << " of " << Width;
    }
    EXPECT_TRUE (anyOf (all));
    EXPECT_TRUE (allOf (all));
}
} // namespace

// Every value class around both limits, signed zeros and the non-finite ones: the float form
// and every lane of the batch forms must give the bits of the branching one.
TEST (Lanes, ClampedOrZeroGivesTheBitsOfTheBranchingForm)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const float limits[][2] { { -8.0f, 8.0f }, { -6.0f, 6.0f }, { -0.5f, 2.0f }, { -3.0e38f, 1.0e-30f } };

    for (const auto& [lo, hi] : limits)
        for (const auto x : { 0.0f, -0.0f, lo, hi, std::nextafter (lo, -inf), std::nextafter (lo, inf), std::nextafter (hi, inf),
                              std::nextafter (hi, -inf), 0.5f * (lo + hi), 1.0e-40f, -1.0e-40f, std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::lowest(), inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::quiet_NaN() })
        {
            const auto expected = bitsOf (branching (x, lo, hi));
            EXPECT_EQ (bitsOf (Lanes::clampedOrZero (x, lo, hi)), expected) << x << " in " << lo << " .. " << hi;
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ (bitsOf (Lanes::clampedOrZero (batchWith<8> (x, k), lo, hi)[k]), expected) << x << " in lane " << k << " of 8";
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ (bitsOf (Lanes::clampedOrZero (batchWith<4> (x, k), lo, hi)[k]), expected) << x << " in lane " << k << " of 4";
        }
}

// Signed zeros, NaNs and infinities on either side: every lane of min and max must give the
// bits of std::min and std::max, which return the first argument unless the second wins.
TEST (Lanes, MinAndMaxGiveTheBitsOfStdMinAndMax)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const float values[] { 0.0f, -0.0f, 1.0f, -1.0f, 1.0e-40f, -1.0e-40f, 3.0e38f, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::quiet_NaN() };

    for (const auto a : values)
        for (const auto b : values)
        {
            const auto expectedMin = bitsOf (std::min (a, b)), expectedMax = bitsOf (std::max (a, b));
            EXPECT_EQ (bitsOf (Lanes::min (a, b)), expectedMin) << a << ", " << b;
            EXPECT_EQ (bitsOf (Lanes::max (a, b)), expectedMax) << a << ", " << b;
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_EQ (bitsOf (Lanes::min (batchWith<4> (a, k), batchWith<4> (b, k))[k]), expectedMin) << a << ", " << b << " in lane " << k << " of 4";
                EXPECT_EQ (bitsOf (Lanes::max (batchWith<4> (a, k), batchWith<4> (b, k))[k]), expectedMax) << a << ", " << b << " in lane " << k << " of 4";
            }
            for (int k = 0; k < 8; ++k)
            {
                EXPECT_EQ (bitsOf (Lanes::min (batchWith<8> (a, k), batchWith<8> (b, k))[k]), expectedMin) << a << ", " << b << " in lane " << k << " of 8";
                EXPECT_EQ (bitsOf (Lanes::max (batchWith<8> (a, k), batchWith<8> (b, k))[k]), expectedMax) << a << ", " << b << " in lane " << k << " of 8";
            }
        }
}

// The reductions fold halves and quarters: a lane lost on the way shows as a wrong answer.
TEST (Lanes, AnyOfAndAllOfSeeEveryLane)
{
    expectReductions<4>();
    expectReductions<8>();
}

TEST (Lanes, AllFiniteFindsAnyNonFiniteLane)
{
    for (const auto bad : { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        for (int k = 0; k < 8; ++k)
        {
            auto v = Lanes::splat<Lanes::Floats<8>> (3.0f);
            EXPECT_TRUE (Lanes::allFinite (v));
            v[k] = bad;
            EXPECT_FALSE (Lanes::allFinite (v)) << bad << " in lane " << k;
        }
}

namespace
{
struct Visit
{
    int start, width;
};

/** The calls a batch loop over n samples makes, in order. */
template <typename Loop>
std::vector<Visit> visitsOf (int n, Loop loop)
{
    std::vector<Visit> visits;
    loop (n, [&]<typename T> (int i) { visits.push_back ({ i, Lanes::widthOf<T> }); });
    return visits;
}

struct BatchLoopCase
{
    const char* name;
    std::vector<Visit> (*visits) (int n);
};

const BatchLoopCase batchLoops[] {
    { "FourLanes", [] (int n) { return visitsOf (n, [] (int count, auto&& body) { Lanes::forEachBatch<4> (count, body); }); } },
    { "EightLanes", [] (int n) { return visitsOf (n, [] (int count, auto&& body) { Lanes::forEachBatch<8> (count, body); }); } },
    { "BuildLanes", [] (int n) { return visitsOf (n, [] (int count, auto&& body) { Lanes::forEachBatchAtBuildWidth (count, body); }); } },
};
} // namespace

class BatchLoop : public ::testing::TestWithParam<BatchLoopCase>
{
};

// Whole batches of one width from the start, then fewer lone samples than a batch holds, each
// sample once and in order.
TEST_P (BatchLoop, VisitsEverySampleOnceInWholeBatchesThenOneByOne)
{
    for (int n = 0; n <= 19; ++n)
    {
        auto next = 0, batchWidth = 0, lone = 0;
        for (const auto& visit : GetParam().visits (n))
        {
            EXPECT_EQ (visit.start, next) << n << " samples";
            if (visit.width > 1)
            {
                EXPECT_EQ (lone, 0) << "a batch after a lone sample, " << n << " samples";
                EXPECT_TRUE (batchWidth == 0 || batchWidth == visit.width) << n << " samples";
                batchWidth = visit.width;
            }
            else
                ++lone;
            next = visit.start + visit.width;
        }

        EXPECT_EQ (next, n);
        if (batchWidth > 0)
            EXPECT_LT (lone, batchWidth) << n << " samples";
        else
            EXPECT_TRUE (n < 8) << n << " samples, none in a batch";
    }
}

INSTANTIATE_TEST_SUITE_P (Lanes, BatchLoop, ::testing::ValuesIn (batchLoops), [] (const auto& info) { return std::string (info.param.name); });
