#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

/** juce::dsp::StateVariableTPTFilter<float> with its per-sample step in the header, so that the
    dispatched block loops that call it (CpuDispatch.h) inline it instead of calling into JUCE once
    per sample. Same members, same coefficient arithmetic in the same types, same order of every
    operation: the samples are JUCE's bit for bit (a test holds it to that).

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

    void snapToZero() noexcept
    {
        for (auto* v : { &s1, &s2 })
            for (auto& element : *v)
                juce::dsp::util::snapToZero (element);
    }

    float processSample (int channel, float input) noexcept
    {
        return step (input, s1[(size_t) channel], s2[(size_t) channel], g, h, R2, filterType);
    }

    /** processSample over n samples of one channel, in place, with the state and coefficients
        held in locals for the loop and the type chosen once. */
    void process (int channel, float* samples, int n) noexcept
    {
        switch (filterType)
        {
            case Type::bandpass:
                processAs<Type::bandpass> (channel, samples, n);
                return;
            case Type::highpass:
                processAs<Type::highpass> (channel, samples, n);
                return;
            case Type::lowpass:
            default:
                processAs<Type::lowpass> (channel, samples, n);
                return;
        }
    }

private:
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
