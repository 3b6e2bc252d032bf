#pragma once

#include "LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Moves the first numChannels channels of wet (in place) between their dry copy and the wet
    signal by the ramp's next values, one per sample: 0 is dry, 1 is wet. */
inline void crossfadeFromDry (juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& dry, int numChannels, int numSamples, LinearRamp& mix) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto g = mix.getNextValue();

        for (int c = 0; c < numChannels; ++c)
        {
            const auto d = dry.getSample (c, i);
            wet.setSample (c, i, d + (wet.getSample (c, i) - d) * g);
        }
    }
}
