#include "processor/GaldrenAudioProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
class PlayingHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (133.0);
        info.setIsPlaying (true);
        return info;
    }
};
} // namespace

TEST (GaldrenAudioProcessor, SilentBeforePrepareAndAllocationFreeAfter)
{
    GaldrenAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    buffer.clear();
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, 0.5f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);

    PlayingHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 256);

    // Parameters change between blocks (on this thread, outside the count), so every block
    // takes dirty groups and runs full or rack refreshes.
    const auto& parameters = processor.getParameters();
    std::size_t allocations = 0;

    for (int block = 0; block < 64; ++block)
    {
        for (int i = 0; i < 8; ++i)
        {
            auto* parameter = parameters[(block * 8 + i) % parameters.size()];
            parameter->setValueNotifyingHost (std::fmod (0.37f * (float) block + 0.11f * (float) i, 1.0f));
        }

        processor.voicingDirty = block % 5 == 0;

        ScopedAllocationCount count;
        processor.processBlock (buffer, midi);
        allocations += count.count();
    }

    EXPECT_EQ (allocations, 0u);
    processor.setPlayHead (nullptr);
}
