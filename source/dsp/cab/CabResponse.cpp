/*
 * Turns WAV bytes or a buffer into a cabinet response and plays it at another rate. fromWav
 * decodes one channel and hands it to fromSamples, which zeroes non-finite samples, trims the
 * quiet edges and scales by levelGain. atRate later resamples the stored samples for a host rate
 * and scales them by the rate ratio, so the level set here holds at any rate.
 */
#include "dsp/cab/CabResponse.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

float CabResponse::levelGain (const float* samples, int numSamples) noexcept
{
    // Summed in double so that the many small squares of a long tail still count.
    double energy = 0.0;

    for (int i = 0; i < numSamples; ++i)
        energy += (double) samples[i] * samples[i];

    // The level juce::dsp::Convolution normalises to, so a response at the host's own rate plays
    // as it always has.
    return energy < 1.0e-8 ? 1.0f : (float) (0.125 / std::sqrt (energy));
}

CabResponse CabResponse::fromSamples (const juce::AudioBuffer<float>& samples, double sampleRate)
{
    std::vector<float> mono;
    if (samples.getNumChannels() > 0)
        mono.assign (samples.getReadPointer (0), samples.getReadPointer (0) + samples.getNumSamples());

    const auto isNotFinite = [] (float x) { return ! std::isfinite (x); };
    std::replace_if (mono.begin(), mono.end(), isNotFinite, 0.0f);

    // Silence before and after the response is trimmed before it is scaled, so that the scale
    // never decides what counts as silence.
    const auto audible = [] (float x) { return std::abs (x) >= trimLevel; };
    const auto first = std::find_if (mono.begin(), mono.end(), audible);
    // Searched backwards, stopping at first; base() points one past the last audible sample. With
    // nothing audible, first and last are both end and the length is 0.
    const auto last = std::find_if (mono.rbegin(), std::make_reverse_iterator (first), audible).base();

    // At least one sample: an all-quiet input gives a single zero, whose energy leaves levelGain
    // at 1.
    CabResponse response { juce::AudioBuffer<float> (1, std::max (1, (int) (last - first))), sampleRate };
    response.samples.clear();
    std::copy (first, last, response.samples.getWritePointer (0));

    auto* data = response.samples.getWritePointer (0);
    const auto numSamples = response.samples.getNumSamples();
    juce::FloatVectorOperations::multiply (data, levelGain (data, numSamples), numSamples);
    return response;
}

juce::AudioBuffer<float> CabResponse::atRate (double hostRate) const
{
    // The same rate returns the samples unscaled.
    if (sampleRate == hostRate)
        return samples;

    // Source over host rate: a 48 kHz response at a 96 kHz host gives 0.5, so finalSize is twice
    // the length and the gain at the end is 0.5.
    const auto factorReading = sampleRate / hostRate;
    juce::AudioBuffer<float> original = samples;
    juce::MemoryAudioSource memorySource (original, false);
    juce::ResamplingAudioSource resamplingSource (&memorySource, false, original.getNumChannels());

    const auto finalSize = juce::roundToInt (std::max (1.0, original.getNumSamples() / factorReading));
    resamplingSource.setResamplingRatio (factorReading);
    resamplingSource.prepareToPlay (finalSize, sampleRate);

    juce::AudioBuffer<float> result (original.getNumChannels(), finalSize);
    resamplingSource.getNextAudioBlock ({ &result, 0, result.getNumSamples() });
    result.applyGain ((float) (sampleRate / hostRate));
    return result;
}

std::optional<CabResponse> CabResponse::fromWav (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return std::nullopt;

    juce::WavAudioFormat wav;
    // The reader owns the stream once it opens; the stream reads the caller's bytes, which outlive
    // the local reader.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (data, size, false), true));

    // Lengths past int cannot size an AudioBuffer; the rate test is written as a negation so that
    // a NaN rate fails too.
    if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples < 1 || reader->lengthInSamples > std::numeric_limits<int>::max() || ! (reader->sampleRate > 0.0))
        return std::nullopt;

    juce::AudioBuffer<float> samples (1, (int) reader->lengthInSamples);

    // Only the left channel is read into the one-channel buffer.
    if (! reader->read (&samples, 0, samples.getNumSamples(), 0, true, false))
        return std::nullopt;

    return fromSamples (samples, reader->sampleRate);
}
