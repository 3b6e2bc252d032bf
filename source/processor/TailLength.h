#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** How long the output can ring after the input stops, from the current parameter values: the
    delay's 2.2 s, the reverb's decay, predelay, shimmer and tail extension, the room's 1 s.
    It does not depend on prepare or on whether a tail is ringing now. Any thread. */
double tailLengthSeconds (const juce::AudioProcessorValueTreeState& parameters);
