#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Writes a user's one-off change to a parameter as the host expects it: begin a change gesture,
    set the normalised value notifying the host, end the gesture. Message thread. */
inline void setParameterInOneGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

/** Flips an on/off parameter in one gesture; does nothing to any other kind of parameter. */
inline void toggleParameterInOneGesture (juce::RangedAudioParameter* parameter)
{
    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        setParameterInOneGesture (*parameter, parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
}
