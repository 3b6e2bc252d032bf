/*
 * Writes a short decaying impulse response to a file, as 16-bit WAV when the extension is wav and
 * as AIFF otherwise, and returns the file for the tests to load.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Writes small impulse-response files for the state and loader tests. */
inline juce::File writeIrFile (const juce::File& file, int numChannels, int numSamples, double sampleRate = 48000.0, float value = 0.5f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, value * std::pow (0.9f, (float) i) * (channel == 0 ? 1.0f : 0.5f));

    /* A JUCE file output stream writes after any existing content, so the old file is removed
       first. */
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
        /* Once the writer exists it owns the stream, so the local pointer lets go to avoid
           deleting it twice; if no writer was made, the stream stays here and nothing is written. */
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    }

    return file;
}
