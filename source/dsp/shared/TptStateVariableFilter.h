#pragma once

#include "Biquad.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <vector>

/** juce::dsp::StateVariableTPTFilter<float> with its per-sample step in the header, so that the
    dispatched block loops that call it (CpuDispatch.h) inline it instead of calling into JUCE once
    per sample. Same members, same coefficient arithmetic in the same types, same order of every
    operation: the samples are JUCE's bit for bit (a test holds it to that). Only the snap to
    zero flushes at a lower level (snapToZero).

    prepare() allocates (message thread); the rest runs on the audio thread. */
class TptStateVariableFilter
{
public:
    using Type = juce::dsp::StateVariableTPTFilterType;

    TptStateVariableFilter() { update(); }

    void setType (Type newType) noexcept { filterType = newType; }

    void setCutoffFrequency (float hz) noexcept
    {
        cutoffFrequency = hz;
        update();
    }

    void setResonance (float newResonance) noexcept
    {
        resonance = newResonance;
        update();
    }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        sampleRate = spec.sampleRate;
        s1.resize (spec.numChannels);
        s2.resize (spec.numChannels);
        reset();
        update();
    }

    void reset() noexcept
    {
        for (auto* v : { &s1, &s2 })
            std::fill (v->begin(), v->end(), 0.0f);
    }

    /** Flushes states within Biquad::flushLevel of zero (or not a number) to zero; call after
        each block. JUCE's level (1e-8) is not far enough below what a feedback loop brings back
        up: a flush after every sample and one after every hundred would sound apart. */
    void snapToZero() noexcept
    {
        for (auto* v : { &s1, &s2 })
            for (auto& element : *v)
                element = Biquad::flushed (element);
    }

    float processSample (int channel, float input) noexcept
    {
        return step (input, s1[(size_t) channel], s2[(size_t) channel], g, h, R2, filterType);
    }

    /** processSample over n samples of one channel, in place, with the state and coefficients
        held in locals for the loop and the type chosen once. */
    void process (int channel, float* samples, int n) noexcept
    {
        asType ([&] (auto type) { processAs<type()> (channel, samples, n); });
    }

    /** For i = 0 .. n - 1 and each channel in turn, out[ch][i] = processSample (ch, in[ch][i]),
        where an output that is not finite resets the filter (every channel) and comes out as 0.
        While every output is finite, as it is short of runaway inputs, each channel runs through
        the block on its own, its state held in locals. in and out must not overlap. */
    template <size_t numChannels>
    void processResettingNonFinite (const std::array<const float*, numChannels>& in, const std::array<float*, numChannels>& out, int n) noexcept
    {
        asType ([&] (auto type) { processResettingNonFiniteAs<type()> (in, out, n); });
    }

private:
    /** body (the filter type as a compile-time constant), the type chosen once. */
    template <typename Body>
    void asType (Body&& body) noexcept
    {
        switch (filterType)
        {
            case Type::bandpass:
                body (std::integral_constant<Type, Type::bandpass> {});
                return;
            case Type::highpass:
                body (std::integral_constant<Type, Type::highpass> {});
                return;
            case Type::lowpass:
            default:
                body (std::integral_constant<Type, Type::lowpass> {});
                return;
        }
    }

    template <Type type, size_t numChannels>
    void processResettingNonFiniteAs (const std::array<const float*, numChannels>& in, const std::array<float*, numChannels>& out, int n) noexcept
    {
        std::array<float, numChannels> ends1 {}, ends2 {};
        auto allFinite = true;

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            auto ls1 = s1[ch], ls2 = s2[ch];
            const auto cg = g, chh = h, cR2 = R2;
            for (int i = 0; i < n; ++i)
                out[ch][i] = step (in[ch][i], ls1, ls2, cg, chh, cR2, type);
            ends1[ch] = ls1;
            ends2[ch] = ls2;
            // An output that is not finite leaves a state that never is again: finite states at
            // the end mean finite outputs all through.
            allFinite = allFinite && std::isfinite (ls1) && std::isfinite (ls2);
        }

        if (allFinite)
        {
            for (size_t ch = 0; ch < numChannels; ++ch)
            {
                s1[ch] = ends1[ch];
                s2[ch] = ends2[ch];
            }
            return;
        }

        // The state is still that of the block's start: once more in the order of the samples.
        for (int i = 0; i < n; ++i)
            for (size_t ch = 0; ch < numChannels; ++ch)
            {
                const auto y = step (in[ch][i], s1[ch], s2[ch], g, h, R2, type);
                if (std::isfinite (y))
                    out[ch][i] = y;
                else
                {
                    reset();
                    out[ch][i] = 0.0f;
                }
            }
    }

    template <Type type>
    void processAs (int channel, float* samples, int n) noexcept
    {
        auto ls1 = s1[(size_t) channel], ls2 = s2[(size_t) channel];
        const auto cg = g, ch = h, cR2 = R2;
        for (int i = 0; i < n; ++i)
            samples[i] = step (samples[i], ls1, ls2, cg, ch, cR2, type);
        s1[(size_t) channel] = ls1;
        s2[(size_t) channel] = ls2;
    }

    static float step (float input, float& ls1, float& ls2, float g, float h, float R2, Type filterType) noexcept
    {
        const auto yHP = h * (input - ls1 * (g + R2) - ls2);
        const auto yBP = yHP * g + ls1;
        ls1 = yHP * g + yBP;
        const auto yLP = yBP * g + ls2;
        ls2 = yBP * g + yLP;

        switch (filterType)
        {
            case Type::bandpass:
                return yBP;
            case Type::highpass:
                return yHP;
            case Type::lowpass:
            default:
                return yLP;
        }
    }

    void update() noexcept
    {
        g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffFrequency / sampleRate));
        R2 = static_cast<float> (1.0 / resonance);
        h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
    }

    double sampleRate = 44100.0;
    Type filterType = Type::lowpass;
    float cutoffFrequency = 1000.0f, resonance = static_cast<float> (1.0 / std::sqrt (2.0));
    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    std::vector<float> s1 = std::vector<float> (2), s2 = std::vector<float> (2);
};
