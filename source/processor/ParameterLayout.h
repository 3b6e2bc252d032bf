#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's parameters, their groups and host order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
