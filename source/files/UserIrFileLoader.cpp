#include "UserIrFileLoader.h"

#include "SmallFileReader.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace
{
std::unique_ptr<juce::AudioFormatReader> createReader (const juce::File& file, const juce::MemoryBlock& bytes)
{
    std::unique_ptr<juce::AudioFormat> format;

    if (file.hasFileExtension ("wav"))
        format = std::make_unique<juce::WavAudioFormat>();
    else
        format = std::make_unique<juce::AiffAudioFormat>();

    // The reader owns the stream; a failed open deletes it.
    return std::unique_ptr<juce::AudioFormatReader> (format->createReaderFor (new juce::MemoryInputStream (bytes, false), true));
}

/** Why the header does not describe audio at a rate the cabs play, of at most maxSeconds, that
    fits in the file (JUCE's readers trust the declared size); nothing when it does. */
std::optional<UserIrRefusal> checkHeader (const juce::AudioFormatReader& reader, size_t fileBytes, double maxSeconds)
{
    const auto bytesPerSample = (juce::int64) (reader.bitsPerSample + 7) / 8;

    if (! std::isfinite (reader.sampleRate) || reader.sampleRate <= 0.0 || reader.numChannels == 0
        || reader.lengthInSamples <= 0 || bytesPerSample <= 0)
        return UserIrRefusal::damaged;

    if (! UserIrFile::isPlayableRate (reader.sampleRate))
        return UserIrRefusal::rateNotPlayed;

    if ((double) reader.lengthInSamples / reader.sampleRate > maxSeconds)
        return UserIrRefusal::tooLong;

    // Each factor is bounded by the file size, so the product cannot overflow.
    const auto declaredBytes = reader.lengthInSamples * (juce::int64) reader.numChannels * bytesPerSample;

    if (reader.lengthInSamples <= (juce::int64) fileBytes && (juce::int64) reader.numChannels <= (juce::int64) fileBytes
        && declaredBytes <= (juce::int64) fileBytes)
        return std::nullopt;

    return UserIrRefusal::damaged;
}

UserIrFileLoader::Outcome refused (UserIrRefusal why)
{
    return { std::nullopt, why };
}
} // namespace

juce::String UserIrFileLoader::canonicalPath (const juce::String& absolutePath)
{
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical (std::filesystem::path (absolutePath.toStdString()), error);
    return error ? juce::File (absolutePath).getFullPathName() : juce::String (juce::CharPointer_UTF8 (canonical.c_str()));
}

bool UserIrFileLoader::hasAcceptedExtension (const juce::File& file)
{
    return file.hasFileExtension ("wav;aif;aiff");
}

UserIrFileLoader::Outcome UserIrFileLoader::loadFile (const juce::File& file, const Limits& limits)
{
    juce::int64 bytesRead = 0;
    return loadFile (file, limits, limits.maxFileBytes, bytesRead);
}

UserIrFileLoader::Outcome UserIrFileLoader::loadFile (const juce::File& file, const Limits& limits, juce::int64 maxBytes, juce::int64& bytesRead)
{
    if (! hasAcceptedExtension (file))
        return refused (UserIrRefusal::notAudio);

    const auto byteLimit = juce::jmin (maxBytes, limits.maxFileBytes);
    const auto bytes = SmallFileReader::read (file, byteLimit);

    if (! bytes.has_value())
        return refused (file.getSize() > byteLimit ? UserIrRefusal::tooLarge : UserIrRefusal::unreadable);

    bytesRead = (juce::int64) bytes->getSize();

    const auto reader = createReader (file, *bytes);

    if (reader == nullptr)
        return refused (UserIrRefusal::notAudio);

    if (const auto headerFault = checkHeader (*reader, bytes->getSize(), limits.maxSeconds))
        return refused (*headerFault);

    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> read ((int) reader->numChannels, length);

    if (! reader->read (&read, 0, length, 0, true, true))
        return refused (UserIrRefusal::damaged);

    UserIrFile ir;
    ir.samples.setSize (1, length);
    ir.samples.copyFrom (0, 0, read, 0, 0, length);

    if (read.getNumChannels() > 1)
    {
        ir.samples.addFrom (0, 0, read, 1, 0, length);
        ir.samples.applyGain (0.5f);
    }

    // A float file may hold NaN or infinity; either would poison the convolution.
    auto* samples = ir.samples.getWritePointer (0);
    bool silent = true;

    for (int i = 0; i < length; ++i)
    {
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0f;

        silent = silent && samples[i] == 0.0f;
    }

    if (silent)
        return refused (UserIrRefusal::silent);

    ir.sampleRate = reader->sampleRate;
    ir.name = file.getFileNameWithoutExtension();
    ir.path = file.getFullPathName();
    return { std::move (ir), {} };
}

std::optional<UserIrRefusal> UserIrFileLoader::whyLeftOut (const juce::String& path, int numLoaded, const Limits& limits)
{
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return std::nullopt;

    const auto outcome = loadFile (juce::File (path), limits);

    if (! outcome.ir.has_value())
        return outcome.refusal;

    return numLoaded >= limits.maxFiles ? UserIrRefusal::tooManyFiles : UserIrRefusal::tooMuchAudio;
}

UserIrFileLoader::Result UserIrFileLoader::loadFiles (const juce::StringArray& paths, const Limits& limits)
{
    Result result;
    juce::int64 totalBytes = 0;
    int tries = 0;
    std::set<juce::String> tried;

    for (const auto& path : paths)
    {
        const auto trimmed = path.trim();

        // A state may name one file thousands of times, or in thousands of spellings: it is
        // read once, and its first spelling names it.
        if (! juce::File::isAbsolutePath (trimmed) || ! tried.insert (canonicalPath (trimmed)).second)
            continue;

        // Failed tries count too: a state naming thousands of large junk files must not have
        // them all read.
        if (tries++ >= limits.maxFiles || totalBytes >= limits.maxTotalBytes)
            break;

        juce::int64 bytesRead = 0;
        auto outcome = loadFile (juce::File (trimmed), limits, limits.maxTotalBytes - totalBytes, bytesRead);
        totalBytes += bytesRead;

        if (! outcome.ir.has_value())
            continue;

        result.loadedPaths.add (outcome.ir->path);
        result.irs.push_back (std::move (*outcome.ir));
    }

    return result;
}
