#include "dsp/rack/RackDelayLine.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <limits>

TEST (RackDelayLine, LagrangeReadMatchesJuceDelayLine)
{
    RackDelayLine line;
    line.prepare (200);
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> reference (200);
    reference.prepare ({ 48000.0, 64, 1 });

    const auto input = testsignals::sine (48000.0, 1234.0, 2000, 0.7f);

    for (size_t i = 0; i < input.size(); ++i)
    {
        const auto delay = 4.0f + 150.0f * (float) i / (float) input.size() + 0.37f;
        ASSERT_NEAR (line.readLagrange (delay), reference.popSample (0, delay), 1.0e-6f) << i;
        line.push (input[i]);
        reference.pushSample (0, input[i]);
    }
}

TEST (RackDelayLine, LagrangeBlockMatchesReadsThenPushesBitForBit)
{
    // Delays from the shortest to the longest, blocks shorter and longer than the delay, across
    // several wraps of the buffer, with a non-finite input that must come out as itself.
    struct Case
    {
        float delay;
        int block;
    };
    for (const auto c : { Case { 2.0f, 1 }, Case { 2.3f, 7 }, Case { 3.75f, 16 }, Case { 17.5f, 64 }, Case { 63.01f, 13 },
                          Case { 64.5f, 64 }, Case { 99.0f, 33 }, Case { 99.0f, 128 }, Case { 99.99f, 300 } })
    {
        RackDelayLine blockLine, sampleLine;
        blockLine.prepare (100);
        sampleLine.prepare (100);

        auto input = testsignals::sine (48000.0, 777.0, 1500, 0.8f);
        input[700] = std::numeric_limits<float>::quiet_NaN();
        auto expected = input;
        for (auto& x : expected)
        {
            const auto y = sampleLine.readLagrange (c.delay);
            sampleLine.push (x);
            x = std::isfinite (y) ? y : x;
        }

        auto actual = input;
        for (size_t start = 0; start < actual.size(); start += (size_t) c.block)
            blockLine.lagrangeBlock (actual.data() + start, (int) std::min (actual.size() - start, (size_t) c.block), c.delay);

        for (size_t i = 0; i < actual.size(); ++i)
        {
            if (std::isnan (expected[i]))
                ASSERT_TRUE (std::isnan (actual[i])) << c.delay << " " << c.block << " " << i;
            else
                ASSERT_EQ (actual[i], expected[i]) << c.delay << " " << c.block << " " << i;
        }
    }
}

TEST (RackDelayLine, ClearEmptiesEverythingReadableAfterWrapping)
{
    RackDelayLine line;
    line.prepare (10);

    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 17 + round * 5; ++i)
            line.push (1.0f + (float) i);

        line.clear();

        for (int delay = 1; delay <= 10; ++delay)
            EXPECT_EQ (line.read (delay), 0.0f) << round << " " << delay;
    }

    line.push (5.0f);
    EXPECT_EQ (line.read (1), 5.0f);
    EXPECT_EQ (line.read (2), 0.0f);
}

// A fixed delay over a block gives what a read and a push per sample give, whatever the block
// sizes (some longer than the line) and wherever the write index wraps.
TEST (RackDelayLine, BlockDelayMatchesReadThenPushPerSample)
{
    const auto input = testsignals::noise (600, 5u);

    for (const auto delay : { 1, 9, 37 })
    {
        RackDelayLine perSample, perBlock;
        perSample.prepare (37);
        perBlock.prepare (37);
        std::vector<float> expected (input.size()), actual (input.size());

        for (size_t i = 0; i < input.size(); ++i)
        {
            expected[i] = perSample.read (delay);
            perSample.push (input[i]);
        }

        const int sizes[] = { 1, 5, 40, 3, 64, 17 };

        for (int start = 0, k = 0; start < (int) input.size(); ++k)
        {
            const auto n = std::min (sizes[k % 6], (int) input.size() - start);
            perBlock.delayBlock (input.data() + start, actual.data() + start, n, delay);
            start += n;
        }

        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (expected[i], actual[i]) << "delay " << delay << ", sample " << i;

        for (int d = 1; d <= 37; ++d)
            ASSERT_EQ (perSample.read (d), perBlock.read (d)) << "delay " << delay << ", read " << d;
    }
}

// A clear empties what was pushed since the previous one, one push at a time or by blocks, with
// the write index wrapping never, once short of a whole line, once past it, or many times.
TEST (RackDelayLine, ClearEmptiesThePushesSinceThePreviousClear)
{
    struct Case
    {
        int lead, pushes;
    };

    for (const auto blocks : { false, true })
    {
        for (const auto [lead, pushes] : { Case { 0, 5 }, Case { 12, 5 }, Case { 3, 13 }, Case { 12, 14 }, Case { 7, 60 } })
        {
            RackDelayLine line;
            line.prepare (10);

            for (int i = 0; i < lead; ++i)
                line.push (0.5f);

            line.clear();
            const std::vector<float> ones ((size_t) pushes, 1.0f);
            std::vector<float> out ((size_t) pushes);

            if (blocks)
                line.delayBlock (ones.data(), out.data(), pushes, 1);
            else
                for (int i = 0; i < pushes; ++i)
                    line.push (1.0f);

            line.clear();

            for (int d = 1; d <= 10; ++d)
                ASSERT_EQ (line.read (d), 0.0f) << "lead " << lead << ", pushes " << pushes << ", blocks " << blocks << ", read " << d;
        }
    }
}
