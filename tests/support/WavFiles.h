#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

/** A WAV file as its reader sees it. `finished` says that the header's data size matches the
    samples on disk, as a writer that closed the file leaves it. */
struct WavInfo
{
    bool valid = false, finished = false;
    int channels = 0, bitsPerSample = 0;
    double sampleRate = 0;
    juce::int64 length = 0;
    float peak = 0; // over all channels

    double seconds() const { return sampleRate > 0 ? (double) length / sampleRate : 0.0; }
};

inline WavInfo readWav (const juce::File& file)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return {};

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return {};

    WavInfo info;
    info.valid = true;
    info.channels = (int) reader->numChannels;
    info.bitsPerSample = (int) reader->bitsPerSample;
    info.sampleRate = reader->sampleRate;
    info.length = reader->lengthInSamples;

    const auto dataBytes = info.length * info.channels * info.bitsPerSample / 8;
    info.finished = file.getSize() >= dataBytes && file.getSize() - dataBytes < 512;

    juce::AudioBuffer<float> samples (info.channels, (int) info.length);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
    for (int channel = 0; channel < info.channels; ++channel)
        info.peak = juce::jmax (info.peak, samples.getMagnitude (channel, 0, samples.getNumSamples()));

    return info;
}

/** The value of a parameter in a processor state saved as base-64 (the standalone's
    "filterState"); NaN when the state or the parameter is missing. */
inline double savedParameterValue (const juce::String& base64State, const char* parameterId)
{
    juce::MemoryBlock state;
    if (! state.fromBase64Encoding (base64State))
        return std::nan ("");

    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    auto* parameter = xml != nullptr ? xml->getChildByAttribute ("id", parameterId) : nullptr;
    return parameter != nullptr ? parameter->getDoubleAttribute ("value") : std::nan ("");
}
