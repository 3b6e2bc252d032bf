#pragma once

#include <juce_core/juce_core.h>

/** The parameter ranges that are not plain start/end/step ranges. Pure; any thread. */
namespace ParameterRanges
{
/** 30 to 5000 Hz in steps of 1 with 1000 Hz at the middle of the control. */
juce::NormalisableRange<float> galFreqRange();

/** 20 to 20000 Hz in steps of 1 with 500 Hz at the middle of the control. */
juce::NormalisableRange<float> reverbHpfRange();

/** 20 to 20000 Hz in steps of 1 with 3000 Hz at the middle of the control. */
juce::NormalisableRange<float> reverbLpfRange();

/** 0 to 200 ms in steps of 1, linear. */
juce::NormalisableRange<float> reverbPredelayRange();

/** 20 to 2000 ms in steps of 1 with 500 ms at the middle of the control. */
juce::NormalisableRange<float> delayTimeRange();

/** A continuous range skewed so that centre sits at the middle of the control; a centre of
    exactly 1 stands for the arithmetic middle. */
juce::NormalisableRange<float> makeCentredRange (float start, float end, float centre);

/** 0.1 to 5 Hz in two linear halves that meet at 0.5 Hz at the middle of the control,
    snapped to hundredths of a hertz. */
juce::NormalisableRange<float> chorusRateRange();

float chorusRateFrom0To1 (float rangeStart, float rangeEnd, float normalised);
float chorusRateTo0To1 (float rangeStart, float rangeEnd, float value);
float chorusRateSnap (float rangeStart, float rangeEnd, float value);
} // namespace ParameterRanges
