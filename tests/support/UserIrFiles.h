#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

/** Writes the channels (all of one length) as a 16-bit file of the kind its extension names
    (".wav", else AIFF), replacing the file. */
inline juce::File writeIrChannels (const juce::File& file, const std::vector<std::vector<float>>& channels, double sampleRate = 48000.0)
{
    const auto numChannels = (int) channels.size();
    const auto numSamples = channels.empty() ? 0 : (int) channels.front().size();
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        buffer.copyFrom (channel, 0, channels[(size_t) channel].data(), numSamples);

    file.deleteFile();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormat> format;

    if (file.hasFileExtension ("wav"))
        format = std::make_unique<juce::WavAudioFormat>();
    else
        format = std::make_unique<juce::AiffAudioFormat>();

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 16, {}, 0));

    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    }

    return file;
}

/** Writes a small impulse-response file for the state and loader tests: a decay from value, the
    second and further channels at half the first. */
inline juce::File writeIrFile (const juce::File& file, int numChannels, int numSamples, double sampleRate = 48000.0, float value = 0.5f)
{
    std::vector<std::vector<float>> channels ((size_t) numChannels, std::vector<float> ((size_t) numSamples));

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            channels[(size_t) channel][(size_t) i] = value * std::pow (0.9f, (float) i) * (channel == 0 ? 1.0f : 0.5f);

    return writeIrChannels (file, channels, sampleRate);
}
