#pragma once

#include "files/UserIrFileLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

/** Writes the channels (all of one length) as a file of the kind its extension names (".wav",
    else AIFF), replacing the file; 32 bits in a WAV file are floating point. */
inline juce::File writeIrChannels (const juce::File& file, const std::vector<std::vector<float>>& channels, double sampleRate = 48000.0, int bitsPerSample = 16)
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

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));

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

/** The byte offset of a WAV file's "data" chunk header; -1 when there is none. */
inline int dataChunkOffset (const juce::MemoryBlock& bytes)
{
    const auto* begin = static_cast<const char*> (bytes.getData());
    const auto* end = begin + bytes.getSize();
    const char tag[] = "data";
    const auto* found = std::search (begin, end, tag, tag + 4);
    return found == end ? -1 : (int) (found - begin);
}

/** The WAV file with the size its "data" chunk declares set to size bytes (its samples stay). */
inline juce::File withDataChunkSize (const juce::File& file, juce::uint32 size)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto data = dataChunkOffset (bytes);

    for (int i = 0; i < 4; ++i)
        bytes[(size_t) data + 4 + (size_t) i] = (char) ((size >> (8 * i)) & 0xff);

    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

/** The WAV file cut short: its header and the first keptSampleBytes bytes of its samples. */
inline juce::File cutShort (const juce::File& file, int keptSampleBytes)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    file.replaceWithData (bytes.getData(), (size_t) juce::jmin ((int) bytes.getSize(), dataChunkOffset (bytes) + 8 + keptSampleBytes));
    return file;
}

/** A user impulse-response file that cannot be loaded, and the reason the loader gives. */
struct BadIrFile
{
    const char* name;
    std::function<juce::File (const juce::File& folder)> make; // writes it into the folder
    UserIrRefusal refusal;
};

inline void PrintTo (const BadIrFile& file, std::ostream* out)
{
    *out << file.name;
}

/** The kinds of bad file a player may pick, each under a name of its own. */
inline std::vector<BadIrFile> badIrFiles()
{
    return {
        { "Missing", [] (const juce::File& folder) { return folder.getChildFile ("Missing.wav"); }, UserIrRefusal::unreadable },
        { "Unreadable",
          [] (const juce::File& folder) {
              // Not a regular file: reading it could block for ever.
              const auto fifo = folder.getChildFile ("Pipe.wav");
              mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
              return fifo;
          },
          UserIrRefusal::unreadable },
        { "OtherExtension",
          [] (const juce::File& folder) {
              const auto wav = writeIrFile (folder.getChildFile ("Other.wav"), 1, 64);
              const auto flac = folder.getChildFile ("Other.flac");
              wav.moveFileTo (flac);
              return flac;
          },
          UserIrRefusal::notAudio },
        { "TextNamedWav",
          [] (const juce::File& folder) {
              const auto file = folder.getChildFile ("Read Me.wav");
              file.replaceWithText ("These are my cabs.");
              return file;
          },
          UserIrRefusal::notAudio },
        { "BrokenWav",
          [] (const juce::File& folder) {
              // A RIFF header whose format chunk is garbage.
              juce::MemoryOutputStream out;
              out.write ("RIFF", 4);
              out.writeInt (36);
              out.write ("WAVEfmt ", 8);
              out.writeInt (16);
              out.writeRepeatedByte ((char) 0xff, 16);
              out.write ("data", 4);
              out.writeInt (0);
              const auto file = folder.getChildFile ("Broken.wav");
              file.replaceWithData (out.getData(), out.getDataSize());
              return file;
          },
          UserIrRefusal::notAudio },
        { "TruncatedWav", [] (const juce::File& folder) { return cutShort (writeIrFile (folder.getChildFile ("Cut Short.wav"), 1, 4800), 1000); }, UserIrRefusal::damaged },
        { "DeclaredLengthBeyondTheFile",
          [] (const juce::File& folder) {
              // 100000 samples (about 2 s) declared, 64 present.
              return withDataChunkSize (writeIrFile (folder.getChildFile ("Liar.wav"), 1, 64), 200000);
          },
          UserIrRefusal::damaged },
        { "CutOffBeforeItsSamples", [] (const juce::File& folder) { return cutShort (writeIrFile (folder.getChildFile ("Header Only.wav"), 1, 64), 0); }, UserIrRefusal::damaged },
        { "RateBelowWhatTheCabsPlay", [] (const juce::File& folder) { return writeIrFile (folder.getChildFile ("Slow.wav"), 1, 64, 7999.0); }, UserIrRefusal::rateNotPlayed },
        { "RateAboveWhatTheCabsPlay", [] (const juce::File& folder) { return writeIrFile (folder.getChildFile ("Fast.wav"), 1, 64, 384001.0); }, UserIrRefusal::rateNotPlayed },
        { "LongerThanThreeSeconds", [] (const juce::File& folder) { return writeIrFile (folder.getChildFile ("Long.wav"), 1, 48000 * 3 + 480); }, UserIrRefusal::tooLong },
        { "TwentyMinuteWav",
          [] (const juce::File& folder) {
              // The header of 20 minutes of 16-bit mono at 48 kHz over 64 samples: the length
              // is refused before the samples are read.
              return withDataChunkSize (writeIrFile (folder.getChildFile ("Twenty Minutes.wav"), 1, 64), 20 * 60 * 48000 * 2);
          },
          UserIrRefusal::tooLong },
        { "LargerThanThreeMiB",
          [] (const juce::File& folder) {
              const auto file = writeIrFile (folder.getChildFile ("Huge.wav"), 1, 64);
              juce::FileOutputStream (file).writeRepeatedByte (0, 3 * 1024 * 1024);
              return file;
          },
          UserIrRefusal::tooLarge },
        { "Silent", [] (const juce::File& folder) { return writeIrFile (folder.getChildFile ("Silence.wav"), 2, 64, 48000.0, 0.0f); }, UserIrRefusal::silent },
    };
}
