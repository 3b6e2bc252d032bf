#include "dsp/rack/RackDelayLine.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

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
