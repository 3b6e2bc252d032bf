#pragma once

#include <juce_core/juce_core.h>

/** The temporary files of AtomicFileWriter. One is named "." + the target's name without its
    extension (at most 32 bytes of it) + "_temp" + 16 lower-case hex digits + the extension (at
    most 16 bytes of it), so that its name stays short whatever the target's; earlier versions
    kept the whole name, in the same form. The writer holds an exclusive lock (flock) on it from
    its creation until the rename.

    A write that was killed before its rename leaves its file behind. Such a file is stale when it
    is a regular file of that form, nothing has written to it for staleAfterSeconds and no writer
    holds its lock: another copy of the program (a host may run several) may be writing one right
    now. Only stale files are ever removed.

    Stateless; any thread.
*/
struct AtomicWriterTemporaries
{
    static constexpr int staleAfterSeconds = 60 * 60;

    /** A fresh temporary file beside target. */
    static juce::File fileFor (const juce::File& target);

    /** True for a name of the form above. */
    static bool isTemporaryName (const juce::String& fileName);

    /** Takes the lock of a temporary file that the descriptor has just created. */
    static void lockWhileWriting (int fileDescriptor);

    /** Removes the file when it is a stale temporary file; true when it was removed. */
    static bool removeIfStale (const juce::File& file);

    /** Removes the stale temporary files directly inside the folder. */
    static void removeStale (const juce::File& folder);
};
