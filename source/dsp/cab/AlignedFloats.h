#pragma once

#include <cstddef>
#include <memory>

/** Floats on FFTW's alignment, as its SIMD plans need them, zeroed when made. Spectra kept a
    multiple of 16 floats into such an array stay on 64-byte boundaries. */
struct FreeAlignedFloats
{
    void operator() (float* p) const noexcept;
};

using AlignedFloats = std::unique_ptr<float[], FreeAlignedFloats>;

/** count zeroed floats (at least one). Allocates: never on the audio thread. */
AlignedFloats allocateAlignedFloats (size_t count);
