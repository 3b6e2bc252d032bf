#pragma once

#include "dsp/cab/UserIRBank.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>
#include <vector>

/** A user impulse response as the cabinets' bank holds it: mono samples at the file's rate. */
using UserIrFile = AmpCore::UserIRBank::IR;

/** The editor loader's limits, which every user IR file from outside passes. */
struct UserIrFileLimits
{
    juce::int64 maxFileBytes = 3 * 1024 * 1024;
    double maxSeconds = 3.0;
    int maxFiles = 512;
    juce::int64 maxTotalBytes = 256 * 1024 * 1024;
};

/** Why a user impulse-response file was left out. */
enum class UserIrRefusal
{
    unreadable,    // missing, not a regular file, or not readable
    tooLarge,      // larger on disk than the size limit
    notAudio,      // not a .wav, .aif or .aiff file that the readers understand
    damaged,       // its header promises audio that the file does not hold
    rateNotPlayed, // recorded at a rate the cabs do not play (UserIrFile::isPlayableRate)
    tooLong,       // longer than the length limit
    silent,        // every sample is 0
    tooManyFiles,  // the load already holds as many files as one load takes
    tooMuchAudio   // the load already holds as many samples as one load takes
};

/** Reads the user impulse responses that a saved state or preset names. The paths come from
    outside (a host project, a preset someone sent), so every file passes the editor loader's
    limits before anything large is allocated: only regular ".wav", ".aif" and ".aiff" files, at
    rates the cabs play, at most 3 MiB and 3 s each, at most 512 files tried and 256 MiB read in
    all (failed tries included), and a header whose declared length the file's bytes can
    actually hold. Special files are never opened for a blocking read. Each file is tried once,
    however often and in whatever spellings of its path (links, "." and "..") the list names it.

    Synchronous; the message thread or whichever thread restores the state.
*/
class UserIrFileLoader
{
public:
    using Limits = UserIrFileLimits;

    struct Result
    {
        std::vector<UserIrFile> irs;
        juce::StringArray loadedPaths; // the full path of each entry of irs, in the same order
    };

    /** Loads the files that pass the limits, in order; the others are left out without a message. */
    static Result loadFiles (const juce::StringArray& paths, const Limits& limits = {});

    /** One file's impulse response, or why it has none. */
    struct Outcome
    {
        std::optional<UserIrFile> ir;
        UserIrRefusal refusal = UserIrRefusal::unreadable; // when ir is empty
    };

    /** One file, or why not when it breaks a limit for a single file. */
    static Outcome loadFile (const juce::File& file, const Limits& limits = {});

    static bool hasAcceptedExtension (const juce::File& file);

    /** The absolute path with its links, "." and ".." resolved, so that every spelling of one
        file gives the same text (loadFiles tells files apart by it); as spelled when the system
        cannot tell. */
    static juce::String canonicalPath (const juce::String& absolutePath);

    /** Why loadFiles left the file at path out, when it loaded numLoaded files: the file on its
        own, else the limits of one load; nothing when the file is not there. Reads the file again. */
    static std::optional<UserIrRefusal> whyLeftOut (const juce::String& path, int numLoaded, const Limits& limits = {});

private:
    /** One file of at most maxBytes bytes; bytesRead is how many it took. */
    static Outcome loadFile (const juce::File& file, const Limits& limits, juce::int64 maxBytes, juce::int64& bytesRead);
};
