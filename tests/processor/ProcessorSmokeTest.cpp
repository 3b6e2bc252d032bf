#include "processor/GaldrenAudioProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

TEST (GaldrenAudioProcessor, SilentBeforePrepareAndAllocationFreeAfter)
{
    GaldrenAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    buffer.applyGain (0.0f);
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, 0.5f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);

    processor.prepareToPlay (48000.0, 256);
    ScopedAllocationCount allocations;
    for (int block = 0; block < 16; ++block)
        processor.processBlock (buffer, midi);
    EXPECT_EQ (allocations.count(), 0u);
}
