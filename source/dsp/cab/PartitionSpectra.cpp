#include "dsp/cab/PartitionSpectra.h"

#include "dsp/cab/PackedFft.h"
#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/LaneWidth.h"

#include <algorithm>

namespace
{
/** out = the sum over j from count - 1 down to 0 of the products of the packed spectra
    a + j stride and b + j stride, over bins binBegin ..< binEnd of spectra of fftSize points. */
void addProducts (float* out, const float* a, const float* b, size_t stride, size_t count, size_t binBegin, size_t binEnd, size_t fftSize) noexcept
{
    const auto half = fftSize / 2;
    const auto complexEnd = std::min (binEnd, half);
    const auto bins = complexEnd > binBegin ? static_cast<int> (complexEnd - binBegin) : 0;

    Lanes::forEachBatchAtBuildWidth (bins, [&]<typename T> (int j) {
        using Lanes::load;
        const auto k = binBegin + static_cast<size_t> (j);
        auto re = Lanes::splat<T> (0.0f);
        auto im = Lanes::splat<T> (0.0f);

        const auto add = [&] (size_t offset) {
            const auto ar = load<T> (a + offset), ai = load<T> (a + half + offset), br = load<T> (b + offset), bi = load<T> (b + half + offset);
            re = (re + ar * br) - ai * bi;
            im = (im + ar * bi) + ai * br;
        };

        // Two partitions a turn, in the same order.
        auto offset = (count - 1) * stride + k;

        for (auto pairs = count / 2; pairs > 0; --pairs, offset -= 2 * stride)
        {
            add (offset);
            add (offset - stride);
        }

        if (count % 2 != 0)
            add (offset);

        Lanes::store (out + k, re);
        Lanes::store (out + half + k, im);
    });

    if (binEnd > half)
    {
        auto last = 0.0f;

        for (auto offset = count * stride + fftSize; offset > fftSize;)
        {
            offset -= stride;
            last = last + a[offset] * b[offset];
        }

        out[fftSize] = last;
    }
}
} // namespace

void PartitionSpectra::allocate (size_t newCount, size_t newFftSize)
{
    count = newCount;
    fftSize = newFftSize;
    stride = PackedFft::strideFor (fftSize);
    newest = 0;
    responses = allocateAlignedFloats (stride * count);
    inputs = allocateAlignedFloats (2 * stride * count);
}

void PartitionSpectra::mirrorNewest() noexcept
{
    const auto* newestSpectrum = newestInput();
    std::copy (newestSpectrum, newestSpectrum + fftSize + 1, spectrum (inputs, newest + count));
}

void PartitionSpectra::clearInputs() noexcept
{
    if (inputs != nullptr)
        std::fill (inputs.get(), inputs.get() + 2 * stride * count, 0.0f);

    newest = 0;
}

void PartitionSpectra::takeInputsFrom (const PartitionSpectra& other) noexcept
{
    if (inputs != nullptr)
        std::copy_n (other.inputs.get(), 2 * stride * count, inputs.get());

    newest = other.newest;
}

GALDREN_DISPATCHED void PartitionSpectra::sumProducts (float* out, size_t first, size_t last, size_t binBegin, size_t binEnd) const noexcept
{
    if (first < last)
    {
        addProducts (out, input (first), response (first), stride, last - first, binBegin, binEnd, fftSize);
        return;
    }

    // No products: zeros.
    const auto half = fftSize / 2;

    for (auto k = binBegin; k < std::min (binEnd, half); ++k)
        out[k] = out[half + k] = 0.0f;

    if (binEnd > half)
        out[fftSize] = 0.0f;
}
