/*
 * Moves each audio block of a take from the audio thread to two writers through one AbstractFifo,
 * whose queue holds the dry channels followed by the output channels. beginBlock reserves room and
 * fills the dry part. endBlock fills the output part and only then publishes the block, so the
 * reader never sees half a block. A time-slice thread writes published samples and flushes both
 * writers at intervals. The destructor writes whatever is left.
 */
#include "TakeWriter.h"

#include <tuple>
#include <utility>

namespace juce::galdren_standalone
{
namespace
{
// Returned from a time slice when nothing is queued, so the thread waits this many milliseconds
// before asking again.
constexpr int idleWaitMs = 10;
} // namespace

TakeWriter::TakeWriter (TimeSliceThread& threadToUse,
                        std::unique_ptr<AudioFormatWriter> dryInput,
                        std::unique_ptr<AudioFormatWriter> output,
                        int queueSamples,
                        int headerUpdateSamples)
    : thread (threadToUse),
      dryWriter (std::move (dryInput)),
      outputWriter (std::move (output)),
      dryChannels ((int) dryWriter->getNumChannels()),
      fifo (queueSamples),
      queue (dryChannels + (int) outputWriter->getNumChannels(), queueSamples),
      readPointers ((size_t) queue.getNumChannels()),
      samplesPerHeaderUpdate (headerUpdateSamples),
      samplesToHeaderUpdate (headerUpdateSamples)
{
    queue.clear();
    // Registered last, once every member is ready, because the thread may call useTimeSlice at
    // once.
    thread.addTimeSliceClient (this);
}

TakeWriter::~TakeWriter()
{
    thread.removeTimeSliceClient (this);

    // Writes until a call finds nothing queued and returns idleWaitMs; the client was removed
    // first, so no other thread reads the queue meanwhile.
    while (writePendingSamples() == 0)
    {
    }

    // Deleting the writers writes the headers of whole files.
    dryWriter.reset();
    outputWriter.reset();
}

bool TakeWriter::beginBlock (const float* const* channels, int numChannels, int numSamples) noexcept
{
    // This only reserves space; nothing is readable until endBlock's finishedWrite. E.g. a
    // 1024-sample queue with its write position at 1000 and a 64-sample block gives the parts
    // 1000+24 and 0+40.
    fifo.prepareToWrite (numSamples, blockStart1, blockSize1, blockStart2, blockSize2);

    if (blockSize1 + blockSize2 < numSamples)
        return false;

    queueChannels (0, dryChannels, channels, numChannels);
    return true;
}

void TakeWriter::endBlock (const float* const* channels, int numChannels) noexcept
{
    queueChannels (dryChannels, queue.getNumChannels() - dryChannels, channels, numChannels);
    fifo.finishedWrite (blockSize1 + blockSize2);
    thread.notify();
}

void TakeWriter::queueChannels (int firstQueueChannel, int numQueueChannels, const float* const* channels, int numChannels) noexcept
{
    // Channels the device did not give are silent in the file.
    for (int channel = 0; channel < numQueueChannels; ++channel)
    {
        const auto* source = channel < numChannels ? channels[channel] : nullptr;

        // The wrapped second part reads the source from offset blockSize1 on, which is 24 in the
        // example at beginBlock.
        for (const auto& [start, size, offset] : { std::tuple (blockStart1, blockSize1, 0), std::tuple (blockStart2, blockSize2, blockSize1) })
        {
            if (size <= 0)
                continue;

            if (source != nullptr)
                queue.copyFrom (firstQueueChannel + channel, start, source + offset, size);
            else
                queue.clear (firstQueueChannel + channel, start, size);
        }
    }
}

int TakeWriter::useTimeSlice()
{
    return writePendingSamples();
}

int TakeWriter::writePendingSamples()
{
    // A quarter of the queue at a time: a failing write loses no more than that.
    int start1, size1, start2, size2;
    fifo.prepareToRead (jmin (fifo.getNumReady(), fifo.getTotalSize() / 4), start1, size1, start2, size2);

    if (size1 <= 0)
        return idleWaitMs;

    for (const auto& [start, size] : { std::pair (start1, size1), std::pair (start2, size2) })
    {
        if (size <= 0)
            continue;

        // Dry channels come first in the queue, so readPointers + dryChannels is the output
        // writer's channel list.
        for (int channel = 0; channel < queue.getNumChannels(); ++channel)
            readPointers[channel] = queue.getReadPointer (channel, start);

        dryWriter->writeFromFloatArrays (readPointers, dryChannels, size);
        outputWriter->writeFromFloatArrays (readPointers + dryChannels, queue.getNumChannels() - dryChannels, size);
    }

    fifo.finishedRead (size1 + size2);

    // Counts down to the next flush. E.g. with 48000 samples per update and 12000-sample writes (a
    // quarter of a 48000-sample queue), every fourth call flushes.
    if ((samplesToHeaderUpdate -= size1 + size2) <= 0)
    {
        samplesToHeaderUpdate = samplesPerHeaderUpdate;
        dryWriter->flush();
        outputWriter->flush();
    }

    // Zero asks the thread to call again without waiting, because more samples may be queued.
    return 0;
}
} // namespace juce::galdren_standalone
