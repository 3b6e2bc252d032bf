#pragma once

#include <juce_dsp/juce_dsp.h>

#include <optional>

/** A cabinet impulse response ready for a convolver: one channel of samples at the response's
    own rate, scaled there once so that every response plays at the same loudness.

    The scale belongs to the response, not to the host's rate: resampled to twice the rate, a
    response has twice the samples and twice the energy, so a level set after resampling would
    rise 3 dB with every doubling of the host rate. A convolver running at another rate must
    resample the response keeping its frequency response, which scales the resampled samples by
    sampleRate / host rate (juce::dsp::Convolution does this when it is not asked to normalise).
*/
struct CabResponse
{
    juce::AudioBuffer<float> samples; // one channel
    double sampleRate = 0.0;

    /** The gain that brings a response's energy to 0.125 squared; 1 for a near-silent one. */
    static float levelGain (const float* samples, int numSamples) noexcept;

    /** Samples quieter than this (-80 dBFS) before the first and after the last louder one are
        left out of a response. */
    static constexpr float trimLevel = 1.0e-4f;

    /** The first channel, with non-finite samples zeroed and the silence around it trimmed,
        scaled by levelGain. */
    static CabResponse fromSamples (const juce::AudioBuffer<float>& samples, double sampleRate);

    /** The samples as a convolver at hostRate plays them: resampled with juce's
        ResamplingAudioSource and scaled by sampleRate / hostRate, as juce::dsp::Convolution
        takes a response it is not asked to normalise; the samples themselves at their own rate. */
    juce::AudioBuffer<float> atRate (double hostRate) const;

    /** The first channel of a WAV file's bytes, as fromSamples makes it; nothing when the bytes
        do not decode. */
    static std::optional<CabResponse> fromWav (const void* data, size_t size);
};
