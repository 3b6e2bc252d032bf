#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The value texts of the parameters: value-to-text functions (plain value and the host's
    maximum length, which no text is cut to) and text-to-value functions (typed text to a plain
    value, which the parameter's range then clamps). Each function serves a family of
    parameters. All are pure and safe on any thread.

    Typed text never yields a non-finite value that the range cannot clamp: "nan" reads as 0,
    while "inf" and "-inf" land on a range end.
*/
namespace ParameterTexts
{
juce::String unitPercentText (float value, int maximumLength);
juce::String tenScalePercentText (float value, int maximumLength);
juce::String decibelText (float value, int maximumLength);
juce::String inputGainText (float value, int maximumLength);
juce::String gateThresholdText (float value, int maximumLength);
juce::String wholeMillisecondsText (float value, int maximumLength);
juce::String millisecondsTwoPlacesText (float value, int maximumLength);
juce::String millisecondsOnePlaceText (float value, int maximumLength);
juce::String secondsTwoPlacesText (float value, int maximumLength);
juce::String reverbDecayText (float value, int maximumLength);
juce::String hertzTwoPlacesText (float value, int maximumLength);
juce::String frequencyText (float value, int maximumLength);
juce::String multiplierText (float value, int maximumLength);
juce::String plainTwoPlacesText (float value, int maximumLength);
juce::String plainThreePlacesText (float value, int maximumLength);

/** A switch text showing onText for true and offText for false. */
std::function<juce::String (bool, int)> switchText (const juce::String& onText, const juce::String& offText);

/** The leading number of a text (blanks skipped); no number, or "nan", reads as 0. */
float plainNumberFromText (const juce::String& text);
float unitPercentFromText (const juce::String& text);
float feedbackPercentFromText (const juce::String& text);
float tenScalePercentFromText (const juce::String& text);
float gateThresholdFromText (const juce::String& text);
float frequencyFromText (const juce::String& text);
float reverbDecayFromText (const juce::String& text);
float multiplierFromText (const juce::String& text);
} // namespace ParameterTexts
