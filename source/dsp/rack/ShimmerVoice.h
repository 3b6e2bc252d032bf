#pragma once

#include "dsp/rack/RackDelayLine.h"
#include "dsp/shared/LaneWidth.h"
#include "dsp/shared/BlockSine.h"
#include "dsp/shared/TptStateVariableFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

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

    /** n samples in place. Inline, so that the dispatched block loop of its caller holds it. */
    void process (float* samples, int n) noexcept;

private:
    /** The heads faded by their sin^2 windows and normalised, for a float or a batch of
        consecutive samples (Lanes.h): each lane takes the float's operations in the same order. */
    template <typename T>
    static T windowed (T sinA, T sinB, T headA, T headB, float gain) noexcept
    {
        const auto wA = sinA * sinA, wB = sinB * sinB;
        const auto sum = wA + wB;
        const auto norm = 1.0f / Lanes::max (sum, Lanes::splat<T> (1.0e-4f));
        return (wA * headA + wB * headB) * norm * gain;
    }

    RackDelayLine line;
    TptStateVariableFilter inputHighPass, outputLowPass;
    double sampleRate = 44100.0;
    float level = 0.0f;
    float semitones = 12.0f;
    float ratio = 2.0f;
    float windowMs = 42.0f;
    float windowSamples = 2048.0f;
    float phaseA = 0.0f, phaseB = 0.5f;
};

inline void ShimmerVoice::process (float* samples, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        samples[i] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
    inputHighPass.process (0, samples, n);

    if (level <= 1.0e-5f)
    {
        for (int i = 0; i < n; ++i)
        {
            line.push (samples[i]);
            samples[i] = 0.0f;
        }
        return;
    }

    // The heads sweep the window once per 1/increment samples; the sweep rate sets the shift.
    const auto c = windowSamples;
    auto increment = 1.0f / (4.0f * c);
    const auto f = std::abs (ratio - 1.0f) / c;
    if (! (increment > f))
        increment = std::min (0.25f, f);
    if (ratio < 1.0f)
        increment = -increment;

    auto wrap = [] (float phase) { return phase >= 1.0f ? phase - 1.0f : (phase < 0.0f ? phase + 1.0f : phase); };
    const auto c2 = std::max (c - 2.0f, 2.0f);
    const auto rising = ratio >= 1.0f;
    const auto gain = level;
    auto a = phaseA, b = phaseB;

    // In runs: the heads and their window angles sample by sample, then the sines of the run,
    // then the windowed mix.
    constexpr int runLength = 64;
    // Both heads' window angles side by side, so that one sine call covers the run.
    float headA[runLength], headB[runLength], sines[2 * runLength];
    for (int start = 0; start < n; start += runLength)
    {
        const auto length = std::min (runLength, n - start);
        auto* x = samples + start;
        auto* sinA = sines;
        auto* sinB = sines + length;
        for (int i = 0; i < length; ++i)
        {
            a = wrap (a + increment);
            b = wrap (b + increment);

            const auto spanA = rising ? 1.0f - a : a;
            const auto spanB = rising ? 1.0f - b : b;
            // The heads read at least one sample back, so they are read before this sample goes in.
            headA[i] = line.readLinear (spanA * c2 + 1.0f);
            headB[i] = line.readLinear (spanB * c2 + 1.0f);
            line.push (x[i]);
            sinA[i] = juce::MathConstants<float>::pi * a;
            sinB[i] = juce::MathConstants<float>::pi * b;
        }

        BlockSine::compute (sines, sines, 2 * length);
        Lanes::forEachBatchAtBuildWidth (length, [&]<typename T> (int i) {
            using Lanes::load;
            Lanes::store (x + i, windowed (load<T> (sinA + i), load<T> (sinB + i), load<T> (headA + i), load<T> (headB + i), gain));
        });
    }
    phaseA = a;
    phaseB = b;

    outputLowPass.process (0, samples, n);
}
