/*
 * Allocates and frees float arrays through FFTW's aligned allocator and zeroes each new block.
 */
#include "dsp/cab/AlignedFloats.h"

#include <fftw3.h>

#include <algorithm>

void FreeAlignedFloats::operator() (float* p) const noexcept
{
    fftwf_free (p);
}

AlignedFloats allocateAlignedFloats (size_t count)
{
    // A count of 0 still gets one float.
    const auto n = std::max<size_t> (1, count);
    auto block = AlignedFloats (fftwf_alloc_real (n));
    std::fill (block.get(), block.get() + n, 0.0f);
    return block;
}
