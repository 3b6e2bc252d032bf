#pragma once

#include "dsp/rack/RackDelayLine.h"

#include <juce_dsp/juce_dsp.h>

/** The pitch shifter of the reverb's shimmer: a mono delay line read by two heads half a
    window apart, each faded by a sin^2 window, with a high-pass in front of the line and a
    low-pass behind it. Shifts by `semitones` (an octave up). Audio thread after prepare.
*/
class ShimmerVoice
{
public:
    void prepare (double newSampleRate);
    void reset() noexcept;

    /** Cut-offs in Hz: the high-pass is limited to 40..3000, the low-pass to at least 200 Hz
        above it and at most 12 kHz. */
    void setFilters (float lowCut, float highCut) noexcept;

    /** Head window in ms, 16..90. */
    void setWindowMs (float ms) noexcept;

    /** Output gain; at or below 1e-5 the voice is silent and only keeps its line moving. */
    void setLevel (float newLevel) noexcept { level = newLevel; }

    float processSample (float x) noexcept;

private:
    RackDelayLine line;
    juce::dsp::StateVariableTPTFilter<float> inputHighPass, outputLowPass;
    double sampleRate = 44100.0;
    float level = 0.0f;
    float semitones = 12.0f;
    float ratio = 2.0f;
    float windowMs = 42.0f;
    float windowSamples = 2048.0f;
    float phaseA = 0.0f, phaseB = 0.5f;
};
