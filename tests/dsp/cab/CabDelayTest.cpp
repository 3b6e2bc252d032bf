#include "dsp/cab/CabDelay.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

// The cab delay must sound exactly as the JUCE line it stands in for: every delay (0, whole,
// fractional, the longest), changed between blocks, with blocks shorter and longer than the line.
TEST (CabDelay, MatchesJuceLinearDelayLineSampleForSample)
{
    constexpr int maximumDelay = 40;
    CabDelay line;
    line.prepare (maximumDelay);
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> reference;
    reference.setMaximumDelayInSamples (maximumDelay);
    reference.prepare ({ 48000.0, 512, 1 });

    const auto input = testsignals::sine (48000.0, 1234.0, 6000, 0.7f);
    const struct
    {
        float delay;
        int blockLength;
    } blocks[] = { { 0.0f, 7 }, { 3.0f, 64 }, { 0.0f, 100 }, { 2.37f, 13 }, { 40.0f, 50 }, { 55.0f, 9 }, { 0.0f, 130 }, { 0.5f, 1 }, { 0.0f, 3 }, { 17.25f, 300 }, { 0.0f, 45 }, { 1.0f, 41 } };

    size_t position = 0;
    for (const auto& block : blocks)
    {
        std::vector<float> ours (input.begin() + (long) position, input.begin() + (long) position + block.blockLength);
        line.setDelay (block.delay);
        line.process (ours.data(), block.blockLength);
        reference.setDelay (std::clamp (block.delay, 0.0f, (float) reference.getMaximumDelayInSamples()));

        for (int i = 0; i < block.blockLength; ++i)
        {
            reference.pushSample (0, input[position + (size_t) i]);
            ASSERT_EQ (ours[(size_t) i], reference.popSample (0)) << "delay " << block.delay << ", sample " << i;
        }

        position += (size_t) block.blockLength;
    }
}
