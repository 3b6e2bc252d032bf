#pragma once

#include "dsp/cab/AlignedFloats.h"
#include "dsp/cab/PartitionPlan.h"
#include "dsp/cab/PartitionSpectra.h"

#include <cstddef>
#include <utility>
#include <vector>

/** A run of partitions behind a cab convolver's head, of L samples each from the response's
    sample offset on (offset at least 2 L), and when its work is done.

    Each time L more input samples are complete, their transform joins the run's inputs, and the
    sum of the inputs times the partitions, transformed back, is due offset - L samples later:
    2 L output samples from then on. That work is spread over the L / blockSize blocks in
    between (the run's cycle): the input transform in the cycle's block index - 1 and the output
    transform in its block L / blockSize - index, index being the run's place behind the head
    (1, 2, ...), so that the transforms of different runs fall on different blocks; the products
    in the blocks from the one to the other, each summing its share of the bins over every
    partition.

    allocate() on the message thread; the rest, without allocating, on the audio thread. */
class ScheduledRun
{
public:
    /** For run, the index-th behind the head, with blocks of blockSize; clears it. */
    void allocate (const PartitionPlan::Run& run, size_t index, size_t blockSize);

    void reset() noexcept;

    /** Copies the other run's inputs and the sum of its cycle so far; both allocated alike. */
    void takeOverFrom (const ScheduledRun& other) noexcept;

    /** Whether both were allocated for the same run. */
    bool isShapedLike (const ScheduledRun& other) const noexcept
    {
        return length == other.length && start == other.start && blocksPerCycle == other.blocksPerCycle && spectra.isShapedLike (other.spectra);
    }

    size_t partitionSize() const noexcept { return length; }
    size_t offset() const noexcept { return start; }

    /** The place in the run's cycle of block (counted from the reset). */
    size_t slotOf (size_t block) const noexcept { return block & (blocksPerCycle - 1); }

    bool transformsInputIn (size_t slot) const noexcept { return slot == inputSlot; }
    bool transformsOutputIn (size_t slot) const noexcept { return slot == outputSlot; }

    /** The bins (begin, end) whose products slot sums, over every partition, into the cycle's
        sum: none outside the cycle's shares. */
    std::pair<size_t, size_t> shareOf (size_t slot) const noexcept
    {
        if (slot < inputSlot || slot > outputSlot)
            return {};

        return { shareBins[slot - inputSlot], shareBins[slot - inputSlot + 1] };
    }

    float* sum() noexcept { return products.get(); }
    const float* sum() const noexcept { return products.get(); }

    PartitionSpectra spectra;

private:
    size_t length = 0, start = 0, blocksPerCycle = 1, inputSlot = 0, outputSlot = 0;
    AlignedFloats products;
    std::vector<size_t> shareBins; // the first bin of each block's share, and the end
};
