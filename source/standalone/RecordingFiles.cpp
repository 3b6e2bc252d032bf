/*
 * Names, numbers and reserves the pair of WAV files a take writes, creates the recordings folder
 * and reads a take's length. A take number is free only when neither its DI file nor its Amp file
 * exists. claimTakeFiles reserves both files by creating them exclusively, so two claims cannot
 * end up with the same number. When a folder can't be made, createFolder returns the errno from
 * the first missing level of its path.
 */
#include "RecordingFiles.h"

#include "files/AtomicFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace juce::galdren_standalone::recordingFiles
{
namespace
{
enum class Creation
{
    created,
    exists,
    failed
};

/** Creates the file unless an entry of its name exists; the errno when that fails otherwise. */
Creation createExclusively (const File& file, int& errorNumber)
{
    // O_EXCL makes the existence check and the creation one step; the empty file is closed at
    // once.
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (fd < 0)
    {
        errorNumber = errno;
        return errorNumber == EEXIST ? Creation::exists : Creation::failed;
    }

    ::close (fd);
    return Creation::created;
}

bool isTaken (const File& folder, int takeNumber)
{
    return getTakeFile (folder, takeNumber, true).exists() || getTakeFile (folder, takeNumber, false).exists();
}

String openErrorText (const File& file, int errorNumber)
{
    return "Couldn't open the recording file:\n" + file.getFullPathName() + "\n" + AtomicFileWriter::reasonFor (errorNumber);
}
} // namespace

File getTakeFile (const File& folder, int takeNumber, bool dryInput)
{
    // Example: take 3 gives names ending in "Rec 3 DI.wav" and "Rec 3 Amp.wav".
    return folder.getChildFile ("GALDREN Rec " + String (takeNumber) + (dryInput ? " DI.wav" : " Amp.wav"));
}

int findFreeRecordingNumber (const File& folder)
{
    for (int n = 1; n < std::numeric_limits<int>::max(); ++n)
        if (! isTaken (folder, n))
            return n;

    // -1 only when every number from 1 to INT_MAX - 1 is taken.
    return -1;
}

Claim claimTakeFiles (const File& folder, int firstNumber)
{
    // Numbers below 1 start at 1.
    for (int n = jmax (1, firstNumber); n < std::numeric_limits<int>::max(); ++n)
    {
        if (isTaken (folder, n))
            continue;

        const auto dry = getTakeFile (folder, n, true);
        const auto amp = getTakeFile (folder, n, false);
        auto errorNumber = 0;

        if (const auto made = createExclusively (dry, errorNumber); made != Creation::created)
        {
            // Another claim made this file first: try the next number.
            if (made == Creation::exists)
                continue;

            return { n, {}, {}, openErrorText (dry, errorNumber) };
        }

        if (const auto made = createExclusively (amp, errorNumber); made != Creation::created)
        {
            // The DI file is removed, so a half-made claim does not hold the number.
            dry.deleteFile();

            if (made == Creation::exists)
                continue;

            // Other failures stop the search and return the number and the reason.
            return { n, {}, {}, openErrorText (amp, errorNumber) };
        }

        return { n, dry, amp, {} };
    }

    // An empty claim when every number is taken.
    return {};
}

int createFolder (const File& folder)
{
    if (folder.isDirectory() || (folder.createDirectory().wasOk() && folder.isDirectory()))
        return 0;

    // The first level that is missing tells why.
    auto level = folder;
    // Climbs to the highest missing level, whose parent exists, so that mkdir there gives the real
    // reason. Example: for /a/b/c with only /a existing, the level becomes /a/b.
    while (level.getParentDirectory() != level && ! level.getParentDirectory().isDirectory())
        level = level.getParentDirectory();

    if (::mkdir (level.getFullPathName().toRawUTF8(), 0777) != 0)
        return errno;

    // Recursion repeats until every level exists or a mkdir fails.
    return createFolder (folder); // made meanwhile: on to the next level
}

int64 readTakeLength (const File& file)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return -1;

    std::unique_ptr<AudioFormatReader> reader (WavAudioFormat().createReaderFor (stream.release(), true));
    // -1 when the file can't be opened or isn't a WAV the reader accepts.
    return reader != nullptr ? reader->lengthInSamples : -1;
}
} // namespace juce::galdren_standalone::recordingFiles
