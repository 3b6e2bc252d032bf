#pragma once

#include <juce_core/juce_core.h>

/** Replaces a file's contents whole or not at all. The bytes go to a hidden temporary file in
    the target's folder; every write, the flush to the disk and the file's final size are checked
    on the descriptor (JUCE's streams drop a short write), and only then does the temporary file
    take the target's name. On any failure the temporary file is removed, the target keeps its old
    bytes (or stays absent) and the result says why in words a player can read.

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

    static Result write (const juce::File& target, const void* data, size_t size, Existing existing = Existing::replace);
    static Result write (const juce::File& target, const juce::MemoryBlock& bytes, Existing existing = Existing::replace);
    static Result write (const juce::File& target, const juce::String& text, Existing existing = Existing::replace);

    /** The sentence for a system error number. */
    static juce::String reasonFor (int errorNumber);
};
