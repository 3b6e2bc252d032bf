#include "dsp/cab/PartitionSpectra.h"

#include "dsp/cab/PackedFft.h"
#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/LaneWidth.h"

#include <algorithm>
#include <initializer_list>

namespace
{
/** Bins k ..< k + batches x T's lanes of out: the sum over j from count - 1 down to 0 of the
    products of the packed spectra a + j stride and b + j stride, each bin's in that order; with
    withLast, the last bin's (fftSize) too, in the same pass over the partitions. The same go to
    copy too, unless it is null. */
template <typename T, int batches, bool withLast>
[[gnu::always_inline]] inline void sumBins (float* out, float* copy, const float* a, const float* b, size_t stride, size_t count, size_t k, size_t fftSize) noexcept
{
    constexpr auto width = static_cast<size_t> (Lanes::widthOf<T>);
    const auto half = fftSize / 2;

    // A batch starts on a multiple of its size in the 64-byte aligned spectra (strides of whole
    // cache lines, half a power of two no smaller than a batch). Told so, SSE multiplies straight
    // from memory instead of loading each factor first; AVX does so unaligned, and told so it
    // comes out longer.
    const auto load = [] (const float* p) {
        if constexpr (width == 4)
            p = static_cast<const float*> (__builtin_assume_aligned (p, sizeof (T)));

        return Lanes::load<T> (p);
    };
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
            const auto ar = load (a + at), ai = load (a + half + at), br = load (b + at), bi = load (b + half + at);
            re[n] = (re[n] + ar * br) - ai * bi;
            im[n] = (im[n] + ar * bi) + ai * br;
        }

        if constexpr (withLast)
            last = last + a[offset + fftSize] * b[offset + fftSize];
    }

    for (auto* to : { out, copy })
    {
        if (to == nullptr)
            continue;

        for (int n = 0; n < batches; ++n)
        {
            Lanes::store (to + k + static_cast<size_t> (n) * width, re[n]);
            Lanes::store (to + half + k + static_cast<size_t> (n) * width, im[n]);
        }

        if constexpr (withLast)
            to[fftSize] = last;
    }
}

/** out = the sum over j from count - 1 down to 0 of the products of the packed spectra
    a + j stride and b + j stride, over bins binBegin ..< binEnd of spectra of fftSize points:
    sixteen bins a pass over the partitions while they last, the last bin in the first pass; the
    same to copy unless it is null. */
template <int width>
void addProducts (float* out, float* copy, const float* a, const float* b, size_t stride, size_t count, size_t binBegin, size_t binEnd, size_t fftSize) noexcept
{
    using T = Lanes::Floats<width>;
    constexpr size_t binsAPass = 16;
    const auto complexEnd = std::min (binEnd, fftSize / 2);
    auto lastDue = binEnd > fftSize / 2;

    const auto pass = [&] (auto lanes, auto batches, size_t k) {
        using Type = decltype (lanes);

        if (lastDue)
            sumBins<Type, batches, true> (out, copy, a, b, stride, count, k, fftSize);
        else
            sumBins<Type, batches, false> (out, copy, a, b, stride, count, k, fftSize);

        lastDue = false;
    };

    auto k = binBegin;

    // Four-lane batches are read as aligned (see sumBins).
    if constexpr (width == 4)
        for (; k < complexEnd && k % width != 0; ++k)
            pass (0.0f, Lanes::Width<1> {}, k);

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

        if (copy != nullptr)
            copy[fftSize] = last;
    }
}
} // namespace

void PartitionSpectra::allocate (size_t newCount, size_t newFftSize)
{
    count = newCount;
    fftSize = newFftSize;
    stride = PackedFft::strideFor (fftSize);
    responses = allocateAlignedFloats (stride * count);
    inputs = allocateAlignedFloats (2 * stride * count);
    clearInputs();
}

void PartitionSpectra::clearInputs() noexcept
{
    inputsId = 0;
    advanced = false;
    newest = 0;
    held = 0;
}

void PartitionSpectra::takeInputsFrom (const PartitionSpectra& other) noexcept
{
    if (inputs != nullptr)
        std::copy_n (other.inputs.get(), 2 * stride * count, inputs.get());

    inputsId = other.inputsId;
    advanced = other.advanced;
    newest = other.newest;
    held = other.held;
}

GALDREN_DISPATCHED void PartitionSpectra::sumProducts (float* out, size_t first, size_t last, size_t binBegin, size_t binEnd, float* copy) const noexcept
{
    // The oldest partitions come first in each bin's sum, and their zero products leave it +0.
    last = std::min (last, held);

    if (first < last)
    {
        // The four-lane form out of line: inlined beside the eight-lane one, it made GCC load
        // the eight-lane factors twice over.
        Lanes::atBuildWidthFourOutOfLine ([=, a = input (first), b = response (first), count = last - first, size = fftSize, step = stride] (auto width) {
            addProducts<width> (out, copy, a, b, step, count, binBegin, binEnd, size);
        });
        return;
    }

    // No products: zeros.
    const auto half = fftSize / 2;

    for (auto* to : { out, copy })
    {
        if (to == nullptr)
            continue;

        for (auto k = binBegin; k < std::min (binEnd, half); ++k)
            to[k] = to[half + k] = 0.0f;

        if (binEnd > half)
            to[fftSize] = 0.0f;
    }
}
