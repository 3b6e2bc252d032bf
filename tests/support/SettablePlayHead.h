#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** A host's transport that plays or stands as the test sets it between blocks. */
class SettablePlayHead : public juce::AudioPlayHead
{
public:
    explicit SettablePlayHead (bool isPlaying = false)
        : playing (isPlaying) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing.load());
        return info;
    }

    std::atomic<bool> playing;
};
