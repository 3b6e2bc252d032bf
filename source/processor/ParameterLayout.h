#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's 169 parameters in their nine groups, in host order; the cab indices range over
    the embedded factory impulse responses. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** The same layout with the cab index parameters ranging over 1 to max (1, factoryIRCount). */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (int factoryIRCount);
