#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** How long the output can ring after the input stops, from the current parameter values: the
    delay's echoes (at least 2.2 s; without end when its feedback keeps them alive), the reverb's
    decay, predelay, shimmer and tail extension with a margin, the room's 1 s. The longest of
    them, in seconds: never shorter than an impulse takes to fall 60 dB below the output's peak.
    It does not depend on prepare or on whether a tail is ringing now. Any thread. */
double tailLengthSeconds (const juce::AudioProcessorValueTreeState& parameters);
