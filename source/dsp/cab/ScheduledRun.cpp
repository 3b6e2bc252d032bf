#include "dsp/cab/ScheduledRun.h"

#include "dsp/cab/PackedFft.h"

#include <juce_core/juce_core.h>

#include <algorithm>

void ScheduledRun::allocate (const PartitionPlan::Run& run, size_t index, size_t blockSize)
{
    length = run.partitionSize;
    start = run.offset;
    blocksPerCycle = length / blockSize;
    inputSlot = index - 1;
    outputSlot = blocksPerCycle - index;
    jassert (index >= 1 && inputSlot < outputSlot && start >= 2 * length);

    spectra.allocate (run.count, 2 * length);
    products = allocateAlignedFloats (PackedFft::strideFor (2 * length));

    // The blocks from the input transform's to the output transform's take the bins in turn,
    // eight at a time, the last block the rest.
    const auto shares = outputSlot - inputSlot + 1;
    const auto half = spectra.bins() - 1;
    shareBins.resize (shares + 1);

    for (size_t share = 0; share < shares; ++share)
        shareBins[share] = share * half / shares / 8 * 8;

    shareBins[shares] = spectra.bins();
}

void ScheduledRun::reset() noexcept
{
    // The cycle's shares write every bin of the sum before its output transform reads it.
    spectra.clearInputs();
}

void ScheduledRun::takeOverFrom (const ScheduledRun& other) noexcept
{
    spectra.takeInputsFrom (other.spectra);

    if (products != nullptr)
        std::copy_n (other.products.get(), PackedFft::strideFor (2 * length), products.get());
}
