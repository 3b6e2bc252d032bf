#pragma once

#include "dsp/shared/Biquad.h"
#include "dsp/shared/LastInputs.h"
#include "dsp/shared/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

/** UNMUD: a dynamic cut of the low-mid band at 120 Hz.

    A band-pass detector follows the band's energy; above the threshold a peaking filter at the
    same frequency cuts it with a 4:1 slope (0.75 dB per dB over) and a 4 dB soft knee, limited
    to 6 dB. The gain is computed every 8 samples and the cut glides over those 8 samples.
    It processes the first channel of a buffer. The processor writes the target fields before
    each block. Audio thread only.
*/
class UnmudProcessor
{
public:
    void prepare (double newSampleRate);
    void reset() noexcept;
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** True while a ramp runs or a cut is still applied or pending. */
    bool isActive() const noexcept;

    float thresholdTarget = -6.0f;
    float rangeTarget = 6.0f;
    float amountTarget = 1.0f;
    float linkTarget = 1.0f;
    float kneeTarget = 4.0f;

    /** Minus the largest cut of the last block in dB, or -1000 when there was none. */
    float lastBlockGainDb = -1000.0f;

    /** The cut in dB for a detector level in dB, before the range limit (the static curve). */
    static float staticCutDb (float levelDb, float thresholdDb, float kneeDb) noexcept;

    /** A detector level (linear) at or below which the static curve gives no cut: a hundredth
        of a dB under where the curve starts. */
    static float quietLevel (float thresholdDb, float kneeDb) noexcept;

private:
    void updateDetectorFilter() noexcept;
    /** Designs the cut filter for the current cut, unless it already has that design. */
    void updateCutFilter (Biquad& filter) noexcept;
    void computeGain() noexcept;
    void advanceCutRamp() noexcept;
    void startCutRamp() noexcept;
    /** The detector filter and its envelope env over count samples. */
    void followDetector (Biquad& filter, float& env, const float* samples, int count) const noexcept;
    /** The cut filter over count samples, its ramp advancing on each; largestCut takes the cuts applied. */
    void applyCut (Biquad& filter, float* samples, int count, float& largestCut) noexcept;
    void filterAngle (float& w0, float& alpha) const noexcept;

    bool prepared = false;
    float sampleRate = 44100.0f;
    float thresholdDb = -6.0f, rangeDb = 6.0f, amount = 1.0f;
    bool linkChannels = true;
    float kneeDb = 4.0f, link = 1.0f;
    float attackCoeff = 0.0f, releaseCoeff = 0.0f;
    float detectorLevel = 0.0f;
    float maxCutDb = 0.0f;

    Biquad detector, cut;
    float cutDesignedForDb = std::numeric_limits<float>::quiet_NaN(); // NaN: design anew
    float envelope = 0.0f, appliedCutDb = 0.0f, currentCutDb = 0.0f, targetCutDb = 0.0f, cutStepDb = 0.0f;
    int cutRampRemaining = 0, updateCounter = 0, updateInterval = 8;

    LinearRamp linkRamp, thresholdRamp, rangeRamp, amountRamp, kneeRamp;

    LastInputs<2> quietInputs; // the threshold and knee the quiet level was worked out for
    float quietBelow = 0.0f;
};
