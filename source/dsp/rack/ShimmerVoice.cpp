/*
 * Sets up one pitch-shifting voice: a delay line long enough for 0.12 s plus 64 samples, an input
 * high-pass and an output low-pass, and two read phases half a cycle apart. prepare() fixes the
 * rate that the window and cut-offs are converted with.
 */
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

    // Twelve semitones gives a ratio of exactly 2, an octave up.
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
    // The low-pass stays at least 200 Hz above the high-pass; for example, cuts of 1000 and 1100
    // Hz become 1000 and 1200 Hz.
    const auto high = highCut < low + 200.0f ? low + 200.0f : std::min (highCut, 12000.0f);
    inputHighPass.setCutoffFrequency (NyquistGuard::belowNyquist (low, sampleRate));
    outputLowPass.setCutoffFrequency (NyquistGuard::belowNyquist (high, sampleRate));
}

void ShimmerVoice::setWindowMs (float ms) noexcept
{
    windowMs = std::clamp (ms, 16.0f, 90.0f);
    // At 48 kHz the 16 ms minimum window is 768 samples; the 16-sample floor only matters at very
    // low rates.
    windowSamples = std::max (16.0f, static_cast<float> (sampleRate) * windowMs / 1000.0f);
}
