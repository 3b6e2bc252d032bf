#include "dsp/cab/CabConvolver.h"

#include "dsp/cab/PartitionPlan.h"
#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/LaneWidth.h"
#include "dsp/shared/ScopedFlushDenormals.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

namespace
{
// Longer blocks would save little per sample, and short calls pay for a whole block's transforms.
constexpr int largestBlock = 256;

// Blocks a convolver shares its sums for after it last saw another sum through its response, or
// after its rings were cleared (a partner cleared with it follows it from the first block).
constexpr size_t partnerWatch = 32;

/** ring[(position + i) & mask] += samples[i] for i < count. */
void addToRing (float* ring, size_t mask, size_t position, const float* samples, size_t count) noexcept
{
    const auto start = position & mask;
    const auto first = std::min (count, mask + 1 - start);

    for (size_t i = 0; i < first; ++i)
        ring[start + i] += samples[i];

    for (size_t i = first; i < count; ++i)
        ring[i - first] += samples[i];
}
} // namespace

CabConvolver::CabConvolver() = default;
CabConvolver::~CabConvolver() = default;

void CabConvolver::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = (size_t) juce::nextPowerOfTwo (juce::jlimit (1, largestBlock, maximumBlockSize));

    const auto sizes = PartitionPlan::partitionSizes (blockSize);
    ffts.clear();

    for (const auto size : sizes)
    {
        ffts.push_back (std::make_unique<PackedFft> (2 * size));

        if (sharedTransforms != nullptr)
            sharedTransforms->reserve (2 * size, size);
    }

    input = allocateAlignedFloats (2 * blockSize);
    output = allocateAlignedFloats (2 * blockSize);
    overlap = allocateAlignedFloats (blockSize);
    sum = allocateAlignedFloats (PackedFft::strideFor (2 * blockSize));
    tail = allocateAlignedFloats (PackedFft::strideFor (2 * blockSize));
    runTime = allocateAlignedFloats (2 * sizes.back());

    head = {};
    responseUse = nullptr;
    runs.clear();
    history.reset();
    ahead.reset();
    reset();
}

void CabConvolver::load (const CabResponse& response)
{
    if (ffts.empty())
        return;

    // Flushed as on the audio thread, where JUCE's engine built its response.
    ScopedFlushDenormals noDenormals;
    const auto samples = response.atRate (sampleRate);
    const auto* ir = samples.getReadPointer (0);
    const auto length = (size_t) samples.getNumSamples();
    const auto plan = PartitionPlan::forResponse (blockSize, length);
    responseUse = sharedTransforms != nullptr ? sharedTransforms->useOfResponse (ir, length, blockSize) : nullptr;

    runs = std::vector<ScheduledRun> (plan.runs.size() - 1);
    size_t aheadLength = 0;

    for (size_t r = 0; r < plan.runs.size(); ++r)
    {
        const auto& run = plan.runs[r];
        auto& spectra = r == 0 ? head : runs[r - 1].spectra;

        if (r == 0)
            head.allocate (run.count, 2 * run.partitionSize);
        else
            runs[r - 1].allocate (run, r, blockSize);

        // Each partition's spectrum carries the inverse transform's 1 / N (a power of two, so
        // the samples are the same as when the inverse is scaled).
        const auto fftSize = 2 * run.partitionSize;
        const auto scale = 1.0f / (float) fftSize;
        auto segment = allocateAlignedFloats (fftSize);

        for (size_t j = 0; j < run.count; ++j)
        {
            const auto begin = std::min (length, run.offset + j * run.partitionSize);
            const auto end = std::min (length, begin + run.partitionSize);
            std::fill (segment.get(), segment.get() + fftSize, 0.0f);
            segment[0] = length == 0 && r == 0 && j == 0 ? 1.0f : 0.0f; // an empty response is a unit impulse
            std::copy (ir + begin, ir + end, segment.get());

            auto* packed = spectra.response (j);
            ffts[r]->forward (segment.get(), packed);
            std::transform (packed, packed + fftSize + 1, packed, [scale] (float x) { return x * scale; });
        }

        aheadLength = std::max (aheadLength, run.offset + 2 * run.partitionSize);
    }

    if (runs.empty())
    {
        history.reset();
        ahead.reset();
        historyMask = aheadMask = 0;
    }
    else
    {
        const auto historyLength = 2 * runs.back().partitionSize();
        aheadLength = (size_t) juce::nextPowerOfTwo ((int) aheadLength);
        history = allocateAlignedFloats (historyLength);
        ahead = allocateAlignedFloats (aheadLength);
        historyMask = historyLength - 1;
        aheadMask = aheadLength - 1;
    }

    reset();
}

void CabConvolver::reset() noexcept
{
    if (blockSize > 0)
    {
        std::fill (input.get(), input.get() + 2 * blockSize, 0.0f);
        std::fill (output.get(), output.get() + 2 * blockSize, 0.0f);
        std::fill (overlap.get(), overlap.get() + blockSize, 0.0f);
    }

    // The long rings are not cleared: what they held before counts as zeros (see runScheduled
    // and clearAheadUpTo), so a reset costs little more than an ordinary block.
    head.clearInputs();

    for (auto& run : runs)
        run.reset();

    aheadCleared = 0;
    inputPosition = inputEnd = 0;
    blocksDone = 0;
    partnerBlocksLeft = partnerWatch;
}

void CabConvolver::takeOverFrom (const CabConvolver& other) noexcept
{
    const auto shapedAlike = [&] {
        if (blockSize != other.blockSize || ! head.isShapedLike (other.head) || runs.size() != other.runs.size()
            || historyMask != other.historyMask || aheadMask != other.aheadMask)
            return false;

        for (size_t r = 0; r < runs.size(); ++r)
            if (! runs[r].isShapedLike (other.runs[r]))
                return false;

        return true;
    };

    if (&other == this || ! isLoaded() || ! shapedAlike())
        return;

    std::copy_n (other.input.get(), 2 * blockSize, input.get());
    std::copy_n (other.output.get(), 2 * blockSize, output.get());
    std::copy_n (other.overlap.get(), blockSize, overlap.get());
    // The older blocks' sum holds while the current block fills.
    std::copy_n (other.tail.get(), PackedFft::strideFor (2 * blockSize), tail.get());
    head.takeInputsFrom (other.head);

    for (size_t r = 0; r < runs.size(); ++r)
        runs[r].takeOverFrom (other.runs[r]);

    if (history != nullptr)
    {
        std::copy_n (other.history.get(), historyMask + 1, history.get());
        std::copy_n (other.ahead.get(), aheadMask + 1, ahead.get());
    }

    aheadCleared = other.aheadCleared;
    inputPosition = other.inputPosition;
    inputEnd = other.inputEnd;
    blocksDone = other.blocksDone;
    partnerBlocksLeft = partnerWatch;
}

GALDREN_DISPATCHED void CabConvolver::process (const float* in, float* out, int numSamples) noexcept
{
    const auto total = (size_t) std::max (0, numSamples);

    if (! isLoaded())
    {
        std::fill (out, out + total, 0.0f);
        return;
    }

    for (size_t done = 0; done < total;)
    {
        const auto count = std::min (total - done, blockSize - inputPosition);
        processPart (in + done, out + done, count);
        done += count;
    }
}

void CabConvolver::transformInput (PackedFft& fft, const float* time, size_t filled, PartitionSpectra& spectra) noexcept
{
    auto* packed = spectra.newestInput();

    if (sharedTransforms == nullptr)
    {
        fft.forward (time, packed);
        spectra.mirrorNewest (0); // the ids tell nothing without shared transforms
        return;
    }

    // A ring no partner follows takes ids no other ring takes: its sums are not shared.
    const CabSharedTransforms::RingState state { spectra.heldInputsId(), spectra.advancedSinceNewest() };
    const auto* ring = partnerBlocksLeft > 0 ? &state : nullptr;
    auto id = sharedTransforms->copyInputTransform (fft.size(), time, filled, packed, ring);

    if (id == 0)
    {
        fft.forward (time, packed);
        id = sharedTransforms->keepInputTransform (fft.size(), time, filled, packed, ring);
    }

    spectra.mirrorNewest (id);
}

void CabConvolver::sumProducts (const PartitionSpectra& spectra, float* out, size_t first, size_t last, size_t binBegin, size_t binEnd) noexcept
{
    // Alone, a convolver neither looks for sums nor keeps them. Whenever that is judged, a sum
    // is only ever taken under its key, which names the response and what the ring holds, and
    // each sum kept is the sum of its key: a wrong judgement only loses a saving.
    if (partnerBlocksLeft == 0 || responseUse == nullptr)
    {
        spectra.sumProducts (out, first, last, binBegin, binEnd);
        return;
    }

    const auto fftSize = 2 * (spectra.bins() - 1);
    const CabSharedTransforms::SumKey key { responseUse->id, { spectra.heldInputsId(), spectra.advancedSinceNewest() }, first, last, binBegin, binEnd };

    if (const auto* held = sharedTransforms->findSum (fftSize, key))
    {
        PackedFft::copyBins (held, out, fftSize, binBegin, binEnd);
        return;
    }

    spectra.sumProducts (out, first, last, binBegin, binEnd, sharedTransforms->keepSum (fftSize, key));
}

const float* CabConvolver::transformOutput (PackedFft& fft, const float* packed, float* time) noexcept
{
    if (sharedTransforms != nullptr)
        if (const auto* held = sharedTransforms->findOutputTransform (fft.size(), packed))
            return held;

    fft.inverse (packed, time);

    if (sharedTransforms != nullptr)
        sharedTransforms->keepOutputTransform (fft.size(), packed, time);

    return time;
}

void CabConvolver::runScheduled() noexcept
{
    for (size_t r = 0; r < runs.size(); ++r)
    {
        auto& run = runs[r];
        auto& fft = *ffts[r + 1];
        const auto length = run.partitionSize();
        const auto slot = run.slotOf (blocksDone);
        const auto cycleStart = (blocksDone - slot) * blockSize; // the input's end: the cycle's first block

        if (slot == 0)
            run.spectra.advance();

        if (run.transformsInputIn (slot))
        {
            // The L samples before the cycle, zeros after them. Runs start on multiples of their
            // length, so they lie in one piece in the history; before the reset there were zeros.
            const auto* samples = history.get() + ((cycleStart - length) & historyMask);

            if (cycleStart >= length)
                std::copy (samples, samples + length, runTime.get());
            else
                std::fill (runTime.get(), runTime.get() + length, 0.0f);

            std::fill (runTime.get() + length, runTime.get() + 2 * length, 0.0f);
            transformInput (fft, runTime.get(), length, run.spectra);
        }

        if (const auto [binBegin, binEnd] = run.shareOf (slot); binBegin < binEnd)
            sumProducts (run.spectra, run.sum(), 0, run.spectra.size(), binBegin, binEnd);

        if (run.transformsOutputIn (slot))
        {
            const auto* time = transformOutput (fft, run.sum(), runTime.get());
            const auto position = cycleStart - length + run.offset();
            clearAheadUpTo (position + 2 * length);
            addToRing (ahead.get(), aheadMask, position, time, 2 * length);
        }
    }
}

void CabConvolver::clearAheadUpTo (size_t end) noexcept
{
    end = std::min (end, aheadMask + 1);

    if (end > aheadCleared)
    {
        std::fill (ahead.get() + aheadCleared, ahead.get() + end, 0.0f);
        aheadCleared = end;
    }
}

void CabConvolver::processPart (const float* in, float* out, size_t count) noexcept
{
    // Overlap-add: the block so far, transformed, meets the head's first partition; the older
    // blocks meet its later partitions, and the runs do their share, once per block, when the
    // block starts.
    if (inputPosition == 0)
    {
        if (responseUse != nullptr)
            partnerBlocksLeft = responseUse->othersUsedSince (this) ? partnerWatch : partnerBlocksLeft - (partnerBlocksLeft > 0 ? 1 : 0);

        runScheduled();
        sumProducts (head, tail.get(), 1, head.size(), 0, head.bins());
    }

    std::memmove (input.get() + inputPosition, in, count * sizeof (float));

    // The transform takes zeros after the block so far; the last block's samples there, left
    // when it ended, are cleared only where a shorter part meets them.
    const auto filled = inputPosition + count;

    if (inputEnd > filled)
        std::fill (input.get() + filled, input.get() + inputEnd, 0.0f);

    inputEnd = filled;

    const auto now = blocksDone * blockSize + inputPosition;

    if (history != nullptr)
        std::copy (input.get() + inputPosition, input.get() + inputPosition + count, history.get() + (now & historyMask));

    auto& fft = *ffts.front();
    transformInput (fft, input.get(), filled, head);
    head.addNewestProduct (sum.get(), tail.get());
    const auto* time = transformOutput (fft, sum.get(), output.get());
    const auto* current = time + inputPosition;
    const auto* previous = overlap.get() + inputPosition;
    using Lanes::load;

    if (ahead != nullptr)
    {
        // Blocks start on multiples of B, so a block lies in one piece in the line.
        clearAheadUpTo (now + count);
        auto* later = ahead.get() + (now & aheadMask);

        Lanes::forEachBatchAtBuildWidth ((int) count, [&]<typename T> (int i) {
            Lanes::store (out + i, (load<T> (current + i) + load<T> (previous + i)) + load<T> (later + i));
            Lanes::store (later + i, T {});
        });
    }
    else
    {
        Lanes::forEachBatchAtBuildWidth ((int) count, [&]<typename T> (int i) { Lanes::store (out + i, load<T> (current + i) + load<T> (previous + i)); });
    }

    inputPosition += count;

    if (inputPosition == blockSize)
    {
        std::copy (time + blockSize, time + 2 * blockSize, overlap.get());
        inputPosition = 0;
        ++blocksDone;
        head.advance();
    }
}
