#pragma once

#include <juce_core/juce_core.h>

/** Replaces a file's contents whole or not at all. The bytes go to a hidden temporary file in
    the target's folder (AtomicWriterTemporaries); every write, the flush to the disk and the
    file's final size are checked on the descriptor (JUCE's streams drop a short write), and only
    then does the temporary file take the target's name. On any failure the temporary file is
    removed, the target keeps its old bytes (or stays absent) and the result says why in words a
    player can read.

    A target that is a link (a settings file kept in a synced folder) is written through: the file
    the link leads to is replaced, from a temporary file beside it, and the link stays; a link that
    leads nowhere or round in a circle is refused. In the program's own folders, which it rewrites
    itself, a link is replaced instead and the file it leads to is left alone (Links::replaced).
    The new file takes the mode of the file it replaces and, where the process may give it, its
    owner; a new file (or one that replaces a link) gets 0666 less the umask.
    A write first removes the stale temporary files that killed writes left in its folder (and
    in the link's).

    Stateless; any thread, synchronous.
*/
struct AtomicFileWriter
{
    /** What to do when the target already exists. */
    enum class Existing
    {
        replace,
        keep /**< the check and the rename are one step: of two writers racing for a new name, one gets alreadyExists */
    };

    /** What to do when the target is a link. */
    enum class Links
    {
        followed, /**< for files the player chose: the file the link leads to is written */
        replaced  /**< for files in the program's own folders: the link gives way to the file */
    };

    struct Result
    {
        enum class Outcome
        {
            written,
            alreadyExists,
            failed
        };

        Outcome outcome = Outcome::failed;
        /** Empty when written; else a sentence such as "The disk is full." */
        juce::String reason;

        bool wasWritten() const noexcept { return outcome == Outcome::written; }

        static Result failure (const juce::String& why) { return { Outcome::failed, why }; }
    };

    static Result write (const juce::File& target, const void* data, size_t size, Existing existing = Existing::replace, Links links = Links::followed);
    static Result write (const juce::File& target, const juce::MemoryBlock& bytes, Existing existing = Existing::replace, Links links = Links::followed);
    static Result write (const juce::File& target, const juce::String& text, Existing existing = Existing::replace, Links links = Links::followed);

    /** The longest file name, in bytes of UTF-8, that the usual file systems take; the temporary
        file's name is shorter whatever the target's. */
    static constexpr size_t maxFileNameBytes = 255;

    /** True when a file of this name (without a folder) can be written. */
    static bool fitsFileName (const juce::String& fileName);

    /** The sentence for a system error number. */
    static juce::String reasonFor (int errorNumber);

    /** The sentence for an error number met on the way into folder: for ENOTDIR it names the
        file that stands where a folder of the path should be, for ELOOP the folder whose link
        leads round in a circle; otherwise reasonFor's. */
    static juce::String reasonForFolder (const juce::File& folder, int errorNumber);

    /** Why nothing can be kept in folder, as reasonForFolder says it; empty when it is a folder,
        and when nothing is there (a write creates it). */
    static juce::String whyNotAFolder (const juce::File& folder);
};
