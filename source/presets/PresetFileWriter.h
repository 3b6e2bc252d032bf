#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace huxDSP::presets
{
/** Replaces a file's contents without ever leaving it half written: the bytes go to a temporary
    file beside it, every write, the flush to disk and the stream's status are checked, and only
    then does the temporary file take the target's place. On any failure the target keeps its
    old bytes (or stays absent). Message thread.
*/
struct PresetFileWriter
{
    /** Puts the bytes into the stream; false when that failed. */
    using WriteStep = std::function<bool (juce::OutputStream&, const juce::MemoryBlock&)>;

    /** Writes the whole block; its result is the stream's. */
    static bool writeAll (juce::OutputStream& stream, const juce::MemoryBlock& bytes);

    /** True when target now holds exactly what write put in. */
    static bool replaceContents (const juce::File& target, const juce::MemoryBlock& bytes, const WriteStep& write = writeAll);
};
} // namespace huxDSP::presets
