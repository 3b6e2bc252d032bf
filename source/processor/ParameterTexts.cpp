/*
 * Turns plain parameter values into display texts and typed texts back into plain values, with one
 * pair of functions for each family of parameters. Display texts are built from a few helpers:
 * fixed decimals, whole numbers rounded by roundToInt, and unit suffixes. Typed texts are read
 * through number(), which turns NaN into 0. The decay pair shares the seconds-scale constants so
 * that reverbDecayFromText undoes reverbDecayText. No function shortens its text to the maximum
 * length it is given.
 */
#include "ParameterTexts.h"

#include "dsp/shared/NormalisedMapping.h"

#include <cmath>

namespace ParameterTexts
{
namespace
{
// The decay control's scale in seconds; the reverb core maps the same control the same way.
constexpr float decayMinimumSeconds = 0.1f;
constexpr float decayMidpointSeconds = 3.0f;
constexpr float decayMaximumSeconds = 10.0f;

// Fixed notation with exactly `places` decimals, "." in every locale; exact halves go to even.
juce::String fixed (float value, int places)
{
    return juce::String ((double) value, places);
}

// The framework's reader gives NaN for "nan", which no range clamp removes.
float number (const juce::String& text)
{
    const auto value = text.getFloatValue();
    return std::isnan (value) ? 0.0f : value;
}

// roundToInt takes exact halves to the even neighbour: 12.5 gives 12.
juce::String whole (float value)
{
    return juce::String (juce::roundToInt (value));
}
} // namespace

juce::String unitPercentText (float value, int)
{
    // The value is taken as a 0..1 fraction: 0.5 gives "50 %", and 0.125 gives 12.5, which rounds
    // to "12 %".
    return whole (value * 100.0f) + " %";
}

juce::String tenScalePercentText (float value, int)
{
    // The value is clamped to the 0..10 knob scale first, so 12 shows as "100 %" and 7.5 shows as
    // "75 %".
    return whole (juce::jlimit (0.0f, 10.0f, value) * 10.0f) + " %";
}

juce::String decibelText (float value, int)
{
    return fixed (value, 1) + " dB";
}

juce::String inputGainText (float value, int maximumLength)
{
    // A fader resting a hair off zero reads "0.0 dB", not "-0.0 dB".
    return decibelText (std::abs (value) < 0.05f ? 0.0f : value, maximumLength);
}

juce::String gateThresholdText (float value, int maximumLength)
{
    // Every threshold at or above -0.05 dB shows as OFF, small positive values included.
    // gateThresholdFromText reads OFF back as 0.
    return value >= -0.05f ? juce::String ("OFF") : decibelText (value, maximumLength);
}

juce::String wholeMillisecondsText (float value, int)
{
    return whole (value) + " ms";
}

juce::String millisecondsTwoPlacesText (float value, int)
{
    return fixed (value, 2) + " ms";
}

juce::String millisecondsOnePlaceText (float value, int)
{
    return fixed (value, 1) + " ms";
}

juce::String secondsTwoPlacesText (float value, int)
{
    return fixed (value, 2) + " s";
}

juce::String reverbDecayText (float value, int)
{
    const auto seconds = mapNormalisedWithMidpoint (juce::jlimit (0.0f, 1.0f, value),
                                                    decayMinimumSeconds,
                                                    decayMidpointSeconds,
                                                    decayMaximumSeconds);
    return fixed (seconds, 2) + " s";
}

juce::String hertzTwoPlacesText (float value, int)
{
    return fixed (value, 2) + " Hz";
}

juce::String frequencyText (float value, int)
{
    // From 1000 up, the value is shown in kHz with two decimals, so 2500 gives "2.50 kHz". Below
    // 1000 the cast truncates, so 99.9 gives "99 Hz".
    if (value >= 1000.0f)
        return fixed (value / 1000.0f, 2) + " kHz";

    return juce::String ((int) value) + " Hz";
}

juce::String multiplierText (float value, int)
{
    return fixed (value, 2) + "x";
}

juce::String plainTwoPlacesText (float value, int)
{
    return fixed (value, 2);
}

juce::String plainThreePlacesText (float value, int)
{
    return fixed (value, 3);
}

std::function<juce::String (bool, int)> switchText (const juce::String& onText, const juce::String& offText)
{
    // Both texts are captured by value, so the returned function holds its own copies.
    return [onText, offText] (bool on, int) { return on ? onText : offText; };
}

float plainNumberFromText (const juce::String& text)
{
    return number (text);
}

float unitPercentFromText (const juce::String& text)
{
    // The reader stops at the first character that is not part of a number, so "50 %" and "50"
    // both give 0.5.
    return number (text) * 0.01f;
}

float feedbackPercentFromText (const juce::String& text)
{
    // The result is clamped here, so "0" gives 0.01 and "200" gives 1.5.
    return juce::jlimit (0.01f, 1.5f, number (text) * 0.01f);
}

float tenScalePercentFromText (const juce::String& text)
{
    // A bare number up to 10 is the knob value; one above 10, or with "%", is a per cent.
    const auto trimmed = text.trim();
    auto value = number (trimmed);

    // "7" stays 7, "75" gives 7.5, and "7 %" gives 0.7. A bare 10 is kept as the knob's top.
    if (trimmed.containsChar ('%') || value > 10.0f)
        value *= 0.1f;

    return juce::jlimit (0.0f, 10.0f, value);
}

float gateThresholdFromText (const juce::String& text)
{
    // Case is ignored, so "off" also gives 0, and gateThresholdText shows 0 as OFF.
    if (text.trim().equalsIgnoreCase ("OFF"))
        return 0.0f;

    return number (text);
}

float frequencyFromText (const juce::String& text)
{
    const auto lower = text.trim().toLowerCase();

    // Lower-casing lets "2.5KHz" and "2.5 khz" both give 2500. This check has to come before the
    // Hz one, because "khz" also ends with "hz".
    if (lower.endsWith ("khz"))
        return number (lower.dropLastCharacters (3)) * 1000.0f;

    if (lower.endsWith ("hz"))
        return number (lower.dropLastCharacters (2));

    // A bare number is taken as hertz.
    return number (lower);
}

float reverbDecayFromText (const juce::String& text)
{
    // Inverse of reverbDecayText: seconds = minimum * ratio^(x^exponent).
    const auto ratio = decayMaximumSeconds / decayMinimumSeconds;
    // Clamping the typed seconds to the scale keeps zero and negative values out of the logarithms
    // below.
    const auto seconds = juce::jlimit (decayMinimumSeconds, decayMaximumSeconds, number (text));
    // This is the seconds' place on a log scale from 0.1 s to 10 s: 1 s gives log(10)/log(100) =
    // 0.5.
    const auto position = juce::jlimit (0.0f, 1.0f, std::log (seconds / decayMinimumSeconds) / std::log (ratio));

    // With these constants the midpoint sits at log(30)/log(100) ≈ 0.739, which gives an exponent
    // of log(0.739)/log(0.5) ≈ 0.437.
    const auto midpointPosition = juce::jlimit (0.01f, 0.99f, std::log (decayMidpointSeconds / decayMinimumSeconds) / std::log (ratio));
    auto exponent = std::log (midpointPosition) / std::log (0.5f);

    if (! std::isfinite (exponent) || exponent < 0.05f)
        exponent = 1.0f;

    // This undoes x^exponent. 3 s gives a position of 0.739, and 0.739^(1/0.437) ≈ 0.5, the
    // control's midpoint.
    return juce::jlimit (0.0f, 1.0f, std::pow (position, 1.0f / exponent));
}

float multiplierFromText (const juce::String& text)
{
    // Only the text before the first lower-case x is read: "1.5x" gives 1.5. Text without an x is
    // read whole.
    const auto x = text.indexOfChar ('x');
    return number (x < 0 ? text : text.substring (0, x));
}
} // namespace ParameterTexts
