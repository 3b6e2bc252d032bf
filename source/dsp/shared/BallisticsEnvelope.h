#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

/** juce::dsp::BallisticsFilter<float> with its per-sample step in the header, so that the
    dispatched block loops that call it (CpuDispatch.h) inline it instead of calling into JUCE once
    per sample. Same members, same constants computed in the same types, same order of every
    operation: the samples are JUCE's bit for bit (a test holds it to that).

    prepare() and setLevelCalculationType() allocate or reset (message thread); processSample and
    snapToZero run on the audio thread. */
class BallisticsEnvelope
{
public:
    using LevelType = juce::dsp::BallisticsFilterLevelCalculationType;

    BallisticsEnvelope()
    {
        setAttackTime (attackTime);
        setReleaseTime (releaseTime);
    }

    void setAttackTime (float ms) noexcept
    {
        attackTime = ms;
        cteAT = limitedCte (attackTime);
    }

    void setReleaseTime (float ms) noexcept
    {
        releaseTime = ms;
        cteRL = limitedCte (releaseTime);
    }

    void setLevelCalculationType (LevelType newType) noexcept
    {
        levelType = newType;
        reset();
    }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        sampleRate = spec.sampleRate;
        expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
        setAttackTime (attackTime);
        setReleaseTime (releaseTime);
        yold.resize (spec.numChannels);
        reset();
    }

    void reset() noexcept
    {
        for (auto& old : yold)
            old = 0.0f;
    }

    void snapToZero() noexcept
    {
        for (auto& old : yold)
            juce::dsp::util::snapToZero (old);
    }

    float processSample (int channel, float input) noexcept { return stepper() (yold[(size_t) channel], input); }

    /** processSample of each of n samples of one channel, from in to out (which may be in). */
    void process (int channel, const float* in, float* out, int n) noexcept
    {
        // The state and constants in locals: out may alias the members.
        const auto step = stepper();
        auto old = yold[(size_t) channel];

        for (int i = 0; i < n; ++i)
            out[i] = step (old, in[i]);

        yold[(size_t) channel] = old;
    }

private:
    struct Step
    {
        LevelType levelType;
        float cteAT, cteRL;

        float operator() (float& old, float input) const noexcept
        {
            input = levelType == LevelType::RMS ? input * input : std::abs (input);

            const auto cte = input > old ? cteAT : cteRL;
            const auto result = input + cte * (old - input);
            old = result;

            return levelType == LevelType::RMS ? std::sqrt (result) : result;
        }
    };

    Step stepper() const noexcept { return { levelType, cteAT, cteRL }; }

    float limitedCte (float timeMs) const noexcept { return timeMs < 1.0e-3f ? 0.0f : static_cast<float> (std::exp (expFactor / timeMs)); }

    std::vector<float> yold;
    double sampleRate = 44100.0, expFactor = -0.142;
    float attackTime = 1.0f, releaseTime = 100.0f, cteAT = 0.0f, cteRL = 0.0f;
    LevelType levelType = LevelType::peak;
};
