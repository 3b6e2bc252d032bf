/*
 * Builds the NormalisableRange objects for controls that need a skewed centre or a custom curve.
 * The frequency and time ranges share one helper that steps the value and skews it so a chosen
 * value lands at the middle of the control. The chorus rate range instead plugs in three free
 * functions that map to and from 0..1 and snap the result.
 */
#include "ParameterRanges.h"

#include <cmath>

namespace ParameterRanges
{
namespace
{
// The rate at normalised 0.5; the chorus mapping is linear on each side of it.
constexpr float chorusRateKnee = 0.5f;

juce::NormalisableRange<float> steppedRangeWithCentre (float start, float end, float interval, float centre)
{
    juce::NormalisableRange<float> range (start, end, interval);
    range.setSkewForCentre (centre);
    return range;
}
} // namespace

juce::NormalisableRange<float> galFreqRange()
{
    return steppedRangeWithCentre (30.0f, 5000.0f, 1.0f, 1000.0f);
}

juce::NormalisableRange<float> reverbHpfRange()
{
    return steppedRangeWithCentre (20.0f, 20000.0f, 1.0f, 500.0f);
}

juce::NormalisableRange<float> reverbLpfRange()
{
    return steppedRangeWithCentre (20.0f, 20000.0f, 1.0f, 3000.0f);
}

juce::NormalisableRange<float> reverbPredelayRange()
{
    // 100 is the midpoint of 0..200, so the skew works out to 1 and the range stays linear.
    return steppedRangeWithCentre (0.0f, 200.0f, 1.0f, 100.0f);
}

juce::NormalisableRange<float> delayTimeRange()
{
    return steppedRangeWithCentre (20.0f, 2000.0f, 1.0f, 500.0f);
}

juce::NormalisableRange<float> makeCentredRange (float start, float end, float centre)
{
    if (centre == 1.0f)
        centre = (start + end) * 0.5f;

    // An interval of 0 leaves the range continuous instead of stepped.
    return steppedRangeWithCentre (start, end, 0.0f, centre);
}

juce::NormalisableRange<float> chorusRateRange()
{
    return { 0.1f, 5.0f, chorusRateFrom0To1, chorusRateTo0To1, chorusRateSnap };
}

float chorusRateFrom0To1 (float rangeStart, float rangeEnd, float normalised)
{
    const auto t = juce::jlimit (0.0f, 1.0f, normalised);

    // With 0.1..5, normalised 0.25 gives 0.1 + 0.4 × 0.5 = 0.3 Hz and 0.75 gives 0.5 + 4.5 × 0.5 =
    // 2.75 Hz.
    if (t <= 0.5f)
        return rangeStart + (chorusRateKnee - rangeStart) * 2.0f * t;

    return chorusRateKnee + (rangeEnd - chorusRateKnee) * 2.0f * (t - 0.5f);
}

float chorusRateTo0To1 (float rangeStart, float rangeEnd, float value)
{
    // Clamping first makes values outside the range map to exactly 0 or 1.
    const auto v = juce::jlimit (rangeStart, rangeEnd, value);

    if (v <= chorusRateKnee)
        return (v - rangeStart) * 0.5f / (chorusRateKnee - rangeStart);

    return 0.5f + (v - chorusRateKnee) * 0.5f / (rangeEnd - chorusRateKnee);
}

float chorusRateSnap (float, float, float value)
{
    // Ignores the range and rounds to the nearest 0.01 Hz, so 0.127 becomes 0.13.
    return std::round (value * 100.0f) * 0.01f;
}
} // namespace ParameterRanges
