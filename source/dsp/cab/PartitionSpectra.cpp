#include "dsp/cab/PartitionSpectra.h"

#include "dsp/cab/PackedFft.h"
#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/FloatBatch.h"

#include <algorithm>

namespace
{
constexpr size_t groupSize = 4; // partitions whose sums stay in registers, their pointers too

/** out = acc (fromZero: zeros) + the sum over g of a[g] x b[g] over bins binBegin ..< binEnd of
    packed spectra of fftSize points. */
template <size_t group, bool fromZero>
void addGroup (float* out, const float* acc, const float* const* a, const float* const* b, size_t binBegin, size_t binEnd, size_t fftSize) noexcept
{
    using namespace FloatBatch;
    const auto half = fftSize / 2;
    const auto complexEnd = std::min (binEnd, half);
    auto k = binBegin;

    for (; k + size <= complexEnd; k += size)
    {
        auto re = fromZero ? splat (0.0f) : load (acc + k);
        auto im = fromZero ? splat (0.0f) : load (acc + half + k);

        for (size_t g = 0; g < group; ++g)
        {
            const auto ar = load (a[g] + k), ai = load (a[g] + half + k), br = load (b[g] + k), bi = load (b[g] + half + k);
            re = (re + ar * br) - ai * bi;
            im = (im + ar * bi) + ai * br;
        }

        store (out + k, re);
        store (out + half + k, im);
    }

    for (; k < complexEnd; ++k)
    {
        auto re = fromZero ? 0.0f : acc[k];
        auto im = fromZero ? 0.0f : acc[half + k];

        for (size_t g = 0; g < group; ++g)
        {
            re = (re + a[g][k] * b[g][k]) - a[g][half + k] * b[g][half + k];
            im = (im + a[g][k] * b[g][half + k]) + a[g][half + k] * b[g][k];
        }

        out[k] = re;
        out[half + k] = im;
    }

    if (binEnd > half)
    {
        auto last = fromZero ? 0.0f : acc[fftSize];
        for (size_t g = 0; g < group; ++g)
            last = last + a[g][fftSize] * b[g][fftSize];
        out[fftSize] = last;
    }
}

template <bool fromZero>
void addGroupOf (size_t group, float* out, const float* acc, const float* const* a, const float* const* b, size_t binBegin, size_t binEnd, size_t fftSize) noexcept
{
    switch (group)
    {
        case 0:
            return addGroup<0, fromZero> (out, acc, a, b, binBegin, binEnd, fftSize);
        case 1:
            return addGroup<1, fromZero> (out, acc, a, b, binBegin, binEnd, fftSize);
        case 2:
            return addGroup<2, fromZero> (out, acc, a, b, binBegin, binEnd, fftSize);
        case 3:
            return addGroup<3, fromZero> (out, acc, a, b, binBegin, binEnd, fftSize);
        default:
            return addGroup<groupSize, fromZero> (out, acc, a, b, binBegin, binEnd, fftSize);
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
    inputs = allocateAlignedFloats (stride * count);
}

void PartitionSpectra::clearInputs() noexcept
{
    if (inputs != nullptr)
        std::fill (inputs.get(), inputs.get() + stride * count, 0.0f);

    newest = 0;
}

GALDREN_DISPATCHED void PartitionSpectra::sumProducts (float* out, const float* acc, size_t first, size_t last, size_t binBegin, size_t binEnd) const noexcept
{
    const float* a[groupSize] {};
    const float* b[groupSize] {};
    auto index = first < last ? ringIndex (last - 1) : 0; // the input's, from the last partition down
    auto end = last;

    do
    {
        const auto group = std::min (groupSize, end - std::min (end, first));

        for (size_t g = 0; g < group; ++g)
        {
            a[g] = inputs.get() + index * stride;
            b[g] = responses.get() + (end - 1 - g) * stride;
            index = index > 0 ? index - 1 : count - 1;
        }

        if (acc == nullptr)
            addGroupOf<true> (group, out, acc, a, b, binBegin, binEnd, fftSize);
        else
            addGroupOf<false> (group, out, acc, a, b, binBegin, binEnd, fftSize);

        acc = out;
        end -= group;
    } while (end > first);
}
