#pragma once

#include "dsp/cab/AlignedFloats.h"
#include "dsp/shared/SplitComplex.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

/** The spectra of one run of equal partitions: the response's partitions, and a ring of the
    transforms of the latest input blocks, as many as there are partitions. Partition j meets the
    input block j blocks before the newest. Spectra are packed as PackedFft makes them.

    The ring is kept twice over, so that the inputs of any partitions in a row lie in one piece:
    each new input's transform goes to newestInput() and then, with mirrorNewest(), to its
    second place. The ring carries an id of what it holds (CabSharedTransforms), so that sums
    over the same inputs can be known as such: 0 when cleared to zeros.

    Clearing the ring writes nothing: inputs older than those come since count as zeros, and
    sums leave out their products (adding a zero product to +0 keeps +0, so the sums are the
    same bit for bit).

    allocate() on the message thread; the rest, without allocating, on the audio thread. */
class PartitionSpectra
{
public:
    /** Room for count partitions of fftSize points, all zeros. */
    void allocate (size_t count, size_t fftSize);

    size_t size() const noexcept { return count; }

    float* response (size_t partition) noexcept { return spectrum (responses, partition); }
    const float* response (size_t partition) const noexcept { return spectrum (responses, partition); }

    /** The transform of the input block age blocks before the newest (what it held before
        the ring was cleared, for ages the ring does not hold since). */
    const float* input (size_t age) const noexcept { return spectrum (inputs, newest + age); }

    /** Where the newest input's transform is made. */
    float* newestInput() noexcept { return spectrum (inputs, newest); }

    /** Copies the newest input's transform to its second place in the ring, which then holds
        what id stands for. */
    void mirrorNewest (std::uint64_t id) noexcept
    {
        const auto* from = newestInput();
        std::copy (from, from + fftSize + 1, spectrum (inputs, newest + count));
        inputsId = id;
        advanced = false;
        held = std::max<size_t> (held, 1);
    }

    /** The id of what the ring holds, and whether it advanced since its newest input came. */
    std::uint64_t heldInputsId() const noexcept { return inputsId; }
    bool advancedSinceNewest() const noexcept { return advanced; }

    /** A new block begins: the oldest input's place becomes the newest's. */
    void advance() noexcept
    {
        newest = newest > 0 ? newest - 1 : count - 1;
        advanced = true;

        if (held > 0)
            held = std::min (held + 1, count);
    }

    /** The ring then holds zeros, without writing them. */
    void clearInputs() noexcept;

    /** Copies the other's input ring, where it stands too; both of the same size. */
    void takeInputsFrom (const PartitionSpectra& other) noexcept;

    /** Whether both hold as many partitions of the same size. */
    bool isShapedLike (const PartitionSpectra& other) const noexcept { return count == other.count && fftSize == other.fftSize; }

    /** The bins of a packed spectrum: fftSize / 2 + 1, the last one its final float. */
    size_t bins() const noexcept { return fftSize / 2 + 1; }

    /** out = the sum over partitions j from last - 1 down to first of input (j) x response (j),
        each bin's in that order, over bins binBegin ..< binEnd; the same to copy unless null.
        The inputs the ring does not hold count as zeros. */
    void sumProducts (float* out, size_t first, size_t last, size_t binBegin, size_t binEnd, float* copy = nullptr) const noexcept;

    /** The same over every bin. */
    void sumProducts (float* out, size_t first, size_t last) const noexcept { sumProducts (out, first, last, 0, bins()); }

    /** out = acc + input (0) x response (0), as sumProducts gives it, inline and without its
        set-up for many partitions: the head makes this sum for every part of a block. */
    void addNewestProduct (float* out, const float* acc) const noexcept
    {
        const auto half = fftSize / 2;
        const auto* a = input (0);
        const auto* b = response (0);
        SplitComplex::multiplyAdd (out, out + half, acc, acc + half, a, a + half, b, b + half, half);
        out[fftSize] = acc[fftSize] + a[fftSize] * b[fftSize];
    }

private:
    float* spectrum (const AlignedFloats& spectra, size_t index) const noexcept { return spectra.get() + index * stride; }

    size_t count = 0, fftSize = 0, stride = 0, newest = 0;
    size_t held = 0; // the latest inputs' places written since the ring was cleared (the newest's once it first was)
    AlignedFloats responses, inputs;
    std::uint64_t inputsId = 0;
    bool advanced = false;
};
