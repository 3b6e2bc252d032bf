/*
 * Replaces a file by writing to a hidden temporary file beside it, and moves that over the target
 * only after the open, the write step, the flush and the stream status have all succeeded.
 */
#include "presets/PresetFileWriter.h"

namespace huxDSP::presets
{
namespace
{
constexpr size_t writeBufferBytes = 16384;
} // namespace

bool PresetFileWriter::writeAll (juce::OutputStream& stream, const juce::MemoryBlock& bytes)
{
    return stream.write (bytes.getData(), bytes.getSize());
}

bool PresetFileWriter::replaceContents (const juce::File& target, const juce::MemoryBlock& bytes, const WriteStep& write)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream stream (temporary.getFile(), writeBufferBytes);

        if (! stream.openedOk() || ! write (stream, bytes))
            return false;

        stream.flush();

        if (stream.getStatus().failed())
            return false;
    }

    // The block above has already closed the stream. Every earlier return drops the temporary file
    // without moving it, so the target is left as it was.
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace huxDSP::presets
