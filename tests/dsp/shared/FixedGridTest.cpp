#include "dsp/shared/FixedGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
/** The samples at which a caller that ends its pieces on the grid starts a piece on a point,
    over calls of the given lengths. */
std::vector<int> pointsMet (const std::vector<int>& calls)
{
    FixedGrid<64> grid;
    std::vector<int> points;
    auto sample = 0;

    for (const auto call : calls)
        for (int done = 0; done < call;)
        {
            if (grid.atPoint())
                points.push_back (sample);

            const auto piece = std::min (call - done, grid.samplesToNextPoint());
            grid.advance (piece);
            done += piece;
            sample += piece;
        }

    return points;
}
} // namespace

// Pieces that end on the points meet every point, and only the points, whatever the calls.
TEST (FixedGrid, PointsLieEveryIntervalFromResetHoweverTheCallsAreCut)
{
    constexpr int total = 4096;
    std::mt19937 rng (3);
    std::uniform_int_distribution<int> length (1, 300);
    std::vector<int> randomCalls;
    for (int sum = 0; sum < total; sum += randomCalls.back())
        randomCalls.push_back (std::min (length (rng), total - sum));

    std::vector<int> expected;
    for (int s = 0; s < total; s += 64)
        expected.push_back (s);

    for (const auto& calls : { std::vector<int> (total, 1), std::vector<int> (4, 1024), std::vector<int> { total }, randomCalls })
        EXPECT_EQ (pointsMet (calls), expected) << calls.size() << " calls";
}

// Advancing past several points at once (a caller with no work at them) keeps the count.
TEST (FixedGrid, LongAdvancesKeepTheCount)
{
    FixedGrid<64> grid;
    grid.advance (1000); // 15 intervals and 40 samples
    EXPECT_EQ (grid.samplesToNextPoint(), 24);
    grid.advance (24 + 640);
    EXPECT_TRUE (grid.atPoint());
    grid.reset();
    EXPECT_EQ (grid.samplesToNextPoint(), 64);
}
