#include "ShimmerVoice.h"

#include "dsp/shared/NyquistGuard.h"

#include <algorithm>
#include <cmath>

void ShimmerVoice::prepare (double newSampleRate)
{
    sampleRate = std::max (newSampleRate, 1.0);

    line.prepare (static_cast<int> (std::ceil (0.12 * sampleRate)) + 64);

    inputHighPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    outputLowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    for (auto* filter : { &inputHighPass, &outputLowPass })
    {
        filter->setResonance (0.7071f);
        filter->prepare ({ sampleRate, 2048, 1 });
    }

    semitones = 12.0f;
    ratio = std::pow (2.0f, semitones / 12.0f);
    setWindowMs (windowMs);
    setFilters (220.0f, 4800.0f);
    reset();
}

void ShimmerVoice::reset() noexcept
{
    line.clear();
    inputHighPass.reset();
    outputLowPass.reset();
    phaseA = 0.0f;
    phaseB = 0.5f;
}

void ShimmerVoice::setFilters (float lowCut, float highCut) noexcept
{
    const auto low = std::clamp (lowCut, 40.0f, 3000.0f);
    const auto high = highCut < low + 200.0f ? low + 200.0f : std::min (highCut, 12000.0f);
    inputHighPass.setCutoffFrequency (NyquistGuard::belowNyquist (low, sampleRate));
    outputLowPass.setCutoffFrequency (NyquistGuard::belowNyquist (high, sampleRate));
}

void ShimmerVoice::setWindowMs (float ms) noexcept
{
    windowMs = std::clamp (ms, 16.0f, 90.0f);
    windowSamples = std::max (16.0f, static_cast<float> (sampleRate) * windowMs / 1000.0f);
}

float ShimmerVoice::processSample (float x) noexcept
{
    const auto input = inputHighPass.processSample (0, std::isfinite (x) ? x : 0.0f);

    if (level <= 1.0e-5f)
    {
        line.push (input);
        return 0.0f;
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
    phaseA = wrap (phaseA + increment);
    phaseB = wrap (phaseB + increment);

    const auto c2 = std::max (c - 2.0f, 2.0f);
    const auto spanA = ratio >= 1.0f ? 1.0f - phaseA : phaseA;
    const auto spanB = ratio >= 1.0f ? 1.0f - phaseB : phaseB;
    // The heads read at least one sample back, so they are read before this sample goes in.
    const auto headA = line.readLinear (spanA * c2 + 1.0f);
    const auto headB = line.readLinear (spanB * c2 + 1.0f);
    line.push (input);

    const auto sinA = std::sin (juce::MathConstants<float>::pi * phaseA);
    const auto sinB = std::sin (juce::MathConstants<float>::pi * phaseB);
    const auto wA = sinA * sinA, wB = sinB * sinB;
    const auto norm = 1.0f / std::max (wA + wB, 1.0e-4f);

    return outputLowPass.processSample (0, (wA * headA + wB * headB) * norm * level);
}
