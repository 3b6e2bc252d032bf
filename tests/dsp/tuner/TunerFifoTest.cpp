/*
 * Tests a sample queue on its own. A push larger than the free space keeps one slot empty, drops
 * the tail of the block, and counts both the dropped samples and the overflow events. Pushes and
 * pulls of different sizes come back in order across the wrap. A capacity of zero is raised to
 * one, which stores nothing.
 */
#include "dsp/tuner/TunerFifo.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
std::vector<float> ramp (int count, float start)
{
    std::vector<float> x ((size_t) count);
    std::iota (x.begin(), x.end(), start);
    return x;
}

TEST (TunerFifo, KeepsOneSlotFreeAndCountsWhatItDrops)
{
    TunerFifo fifo (8);
    const auto in = ramp (10, 0.0f);

    // A capacity of 8 holds 7 because one slot stays free, so of the samples 0 to 9 only 0 to 6
    // are kept: 3 samples are dropped in one overflow event.
    fifo.push (in.data(), 10);
    EXPECT_EQ (fifo.getDroppedSamples(), 3);
    EXPECT_EQ (fifo.getOverflowEvents(), 1);

    std::vector<float> out (10, -1.0f);
    // Asks for 10 samples but gets only the 7 that are stored.
    ASSERT_EQ (fifo.pull (out.data(), 10), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (out[(size_t) i], (float) i); // the newest samples are the ones dropped

    fifo.resetCounters();
    EXPECT_EQ (fifo.getDroppedSamples(), 0);
    EXPECT_EQ (fifo.getOverflowEvents(), 0);
}

TEST (TunerFifo, WrapsAroundInOrder)
{
    TunerFifo fifo (7);
    std::vector<float> out (7);
    float next = 0.0f, expected = 0.0f;

    // Four samples go in and four come out each round, so 80 samples pass through 7 slots and the
    // read and write positions wrap many times.
    for (int round = 0; round < 20; ++round)
    {
        const auto block = ramp (4, next);
        fifo.push (block.data(), 4);
        next += 4.0f;

        ASSERT_EQ (fifo.pull (out.data(), 3), 3);
        // Asks for 7 samples while only 1 is left, so a short pull returns just what is stored.
        ASSERT_EQ (fifo.pull (out.data() + 3, 7), 1);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ (out[(size_t) i], expected++);
    }
    EXPECT_EQ (fifo.getDroppedSamples(), 0);
    EXPECT_EQ (fifo.pull (out.data(), 7), 0);
}

TEST (TunerFifo, CapacityOfFortyFiveHundredthsOfASecond)
{
    // 19845 is 0.45 s at 44100 Hz.
    EXPECT_EQ (TunerFifo (19845).getCapacity(), 19845);
    EXPECT_EQ (TunerFifo (0).getCapacity(), 1); // stores nothing, but never divides by zero

    TunerFifo empty (0);
    const float x = 1.0f;
    // With one slot that must stay free, even a single sample is dropped.
    empty.push (&x, 1);
    EXPECT_EQ (empty.getDroppedSamples(), 1);
}
} // namespace
