#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace juce::galdren_standalone
{
/** Writes the two files of a take, the dry input and the processed output, from one queue: a
    device block goes in for both files or for neither, so the two files always start and end on
    the same sample. The audio thread queues each block in two steps (the input before the
    processor runs, which may write over it, and the output after); a thread of the caller's
    drains the queue into the files and brings their headers up to date at an interval. Deleting
    the writer, on the thread that made it once the audio thread no longer uses it, writes out
    the queue and finishes both files. */
class TakeWriter : private TimeSliceClient
{
public:
    TakeWriter (TimeSliceThread&,
                std::unique_ptr<AudioFormatWriter> dryInput,
                std::unique_ptr<AudioFormatWriter> output,
                int queueSamples,
                int samplesPerHeaderUpdate);
    ~TakeWriter() override;

    /** Audio thread: takes room for a block and queues the dry input into it; false (and
        nothing queued) when the queue has no room for the whole block. Each block that was
        begun must be ended before the next begins. */
    bool beginBlock (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Audio thread: queues the processed output of the block begun last, which makes the
        block available to both files. */
    void endBlock (const float* const* channels, int numChannels) noexcept;

private:
    int useTimeSlice() override;
    int writePendingSamples();
    void queueChannels (int firstQueueChannel, int numQueueChannels, const float* const* channels, int numChannels) noexcept;

    TimeSliceThread& thread;
    std::unique_ptr<AudioFormatWriter> dryWriter, outputWriter;
    const int dryChannels;
    AbstractFifo fifo;
    AudioBuffer<float> queue;
    HeapBlock<const float*> readPointers;
    const int samplesPerHeaderUpdate;
    int samplesToHeaderUpdate;

    // The block between beginBlock and endBlock (audio thread only).
    int blockStart1 = 0, blockSize1 = 0, blockStart2 = 0, blockSize2 = 0;

    JUCE_DECLARE_NON_COPYABLE (TakeWriter)
};
} // namespace juce::galdren_standalone
