#include "dsp/cab/PartitionSpectra.h"

#include "dsp/cab/PackedFft.h"
#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/LaneWidth.h"

#include <algorithm>

namespace
{
/** Bins k ..< k + batches x T's lanes of out: the sum over j from count - 1 down to 0 of the
    products of the packed spectra a + j stride and b + j stride, each bin's in that order; with
    withLast, the last bin's (fftSize) too, in the same pass over the partitions. */
template <typename T, int batches, bool withLast>
[[gnu::always_inline]] inline void sumBins (float* out, const float* a, const float* b, size_t stride, size_t count, size_t k, size_t fftSize) noexcept
{
    using Lanes::load;
    constexpr auto width = static_cast<size_t> (Lanes::widthOf<T>);
    const auto half = fftSize / 2;
    T re[batches], im[batches];

    for (int n = 0; n < batches; ++n)
        re[n] = im[n] = Lanes::splat<T> (0.0f);

    auto last = 0.0f;

    for (auto offset = count * stride; offset > 0;)
    {
        offset -= stride;

        for (int n = 0; n < batches; ++n)
        {
            const auto at = offset + k + static_cast<size_t> (n) * width;
            const auto ar = load<T> (a + at), ai = load<T> (a + half + at), br = load<T> (b + at), bi = load<T> (b + half + at);
            re[n] = (re[n] + ar * br) - ai * bi;
            im[n] = (im[n] + ar * bi) + ai * br;
        }

        if constexpr (withLast)
            last = last + a[offset + fftSize] * b[offset + fftSize];
    }

    for (int n = 0; n < batches; ++n)
    {
        Lanes::store (out + k + static_cast<size_t> (n) * width, re[n]);
        Lanes::store (out + half + k + static_cast<size_t> (n) * width, im[n]);
    }

    if constexpr (withLast)
        out[fftSize] = last;
}

/** out = the sum over j from count - 1 down to 0 of the products of the packed spectra
    a + j stride and b + j stride, over bins binBegin ..< binEnd of spectra of fftSize points:
    sixteen bins a pass over the partitions while they last, the last bin in the first pass. */
template <int width>
void addProducts (float* out, const float* a, const float* b, size_t stride, size_t count, size_t binBegin, size_t binEnd, size_t fftSize) noexcept
{
    using T = Lanes::Floats<width>;
    constexpr size_t binsAPass = 16;
    const auto complexEnd = std::min (binEnd, fftSize / 2);
    auto lastDue = binEnd > fftSize / 2;

    const auto pass = [&] (auto lanes, auto batches, size_t k) {
        using Type = decltype (lanes);

        if (lastDue)
            sumBins<Type, batches, true> (out, a, b, stride, count, k, fftSize);
        else
            sumBins<Type, batches, false> (out, a, b, stride, count, k, fftSize);

        lastDue = false;
    };

    auto k = binBegin;

    for (; k + binsAPass <= complexEnd; k += binsAPass)
        pass (T {}, Lanes::Width<(int) binsAPass / width> {}, k);

    for (; k + width <= complexEnd; k += width)
        pass (T {}, Lanes::Width<1> {}, k);

    for (; k < complexEnd; ++k)
        pass (0.0f, Lanes::Width<1> {}, k);

    if (lastDue)
    {
        auto last = 0.0f;

        for (auto offset = count * stride; offset > 0;)
        {
            offset -= stride;
            last = last + a[offset + fftSize] * b[offset + fftSize];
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
        Lanes::atBuildWidth ([&] (auto width) { addProducts<width> (out, input (first), response (first), stride, last - first, binBegin, binEnd, fftSize); });
        return;
    }

    // No products: zeros.
    const auto half = fftSize / 2;

    for (auto k = binBegin; k < std::min (binEnd, half); ++k)
        out[k] = out[half + k] = 0.0f;

    if (binEnd > half)
        out[fftSize] = 0.0f;
}
