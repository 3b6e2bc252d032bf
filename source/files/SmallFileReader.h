#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Reads a whole file whose name comes from outside (a saved state, a preset folder) without
    letting the file decide what the read costs: it is opened without blocking and checked on the
    open descriptor, so a FIFO or device under any name is refused instead of stalling the
    caller, a file over the size cap is refused before anything is allocated, and the file cannot
    be swapped between the check and the read.

    Stateless; any thread, synchronous.
*/
struct SmallFileReader
{
    /** The whole file, when it is a regular file of 1 to maxBytes bytes. */
    static std::optional<juce::MemoryBlock> read (const juce::File& file, juce::int64 maxBytes);
};
