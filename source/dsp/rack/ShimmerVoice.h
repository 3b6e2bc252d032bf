#pragma once

#include "dsp/rack/RackDelayLine.h"
#include "dsp/shared/LaneWidth.h"
#include "dsp/shared/BlockSine.h"
#include "dsp/shared/TptStateVariableFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

    // In runs: the heads' phases sample by sample, then their reads and window angles a batch
    // at a time, then the run goes into the line, then the reads, the sines and the windowed mix.
    constexpr int runLength = 64;
    // Both heads side by side, so that one sine call covers the run.
    float heads[2 * runLength], sines[2 * runLength], fractions[2 * runLength];
    int wholes[2 * runLength];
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
            sinA[i] = a;
            sinB[i] = b;
        }

        Lanes::forEachBatchAtBuildWidth (2 * length, [&]<typename T> (int i) {
            const auto phase = Lanes::load<T> (sines + i);
            const auto span = rising ? 1.0f - phase : phase;
            const auto delay = span * c2 + 1.0f; // at least one sample back
            if constexpr (Lanes::isBatch<T>)
            {
                const auto whole = Lanes::truncate (delay);
                std::memcpy (wholes + i, &whole, sizeof (whole));
                Lanes::store (fractions + i, delay - Lanes::toFloats (whole));
            }
            else
            {
                wholes[i] = static_cast<int> (delay);
                fractions[i] = delay - static_cast<float> (wholes[i]);
            }
            Lanes::store (sines + i, juce::MathConstants<float>::pi * phase);
        });

        // Every read lies before its own sample, so the reads of the run can follow its pushes,
        // each length - i samples further back.
        for (int i = 0; i < length; ++i)
            line.push (x[i]);
        for (const auto head : { 0, length })
            for (int i = 0; i < length; ++i)
            {
                const auto back = wholes[head + i] + length - i;
                const auto v1 = line.read (back), v2 = line.read (back + 1);
                heads[head + i] = v1 + fractions[head + i] * (v2 - v1);
            }

        BlockSine::compute (sines, sines, 2 * length);
        Lanes::forEachBatchAtBuildWidth (length, [&]<typename T> (int i) {
            using Lanes::load;
            Lanes::store (x + i, windowed (load<T> (sinA + i), load<T> (sinB + i), load<T> (heads + i), load<T> (heads + length + i), gain));
        });
    }
    phaseA = a;
    phaseB = b;

    outputLowPass.process (0, samples, n);
}
