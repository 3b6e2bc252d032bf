/*
 * While a mute or unmute is under way, a gain ramp toward 0 or 1 scales every channel sample by
 * sample. At rest, a muted block is cleared and an unmuted one is left untouched.
 */
#pragma once

#include "dsp/shared/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Fades a signal to exact silence and back (the tuner's output mute). Audio thread. */
class MuteFade
{
public:
    void prepare (double sampleRate, double fadeSeconds) noexcept
    {
        gain.reset (sampleRate, fadeSeconds);
        gain.setCurrentAndTargetValue (1.0f);
    }

    void process (juce::AudioBuffer<float>& buffer, int numSamples, bool muted) noexcept
    {
        gain.setTargetValue (muted ? 0.0f : 1.0f);

        if (! gain.isSmoothing())
        {
            /* The target is only ever 0 or 1, so this picks the muted state. */
            if (gain.getTargetValue() <= 0.5f)
                buffer.clear (0, numSamples);
            return;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            const auto g = gain.getNextValue();

            if (g >= 0.9999f)
                continue;

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, g <= 1.0e-5f ? 0.0f : buffer.getSample (c, i) * g);
        }
    }

private:
    LinearRamp gain;
};
