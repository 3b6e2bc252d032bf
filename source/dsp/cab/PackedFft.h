#pragma once

#include "dsp/cab/AlignedFloats.h"

#include <algorithm>
#include <cstddef>

struct fftwf_plan_s;

/** Real FFTs of one size N through FFTW, to and from spectra packed in N + 1 floats: the real
    parts of bins 0 .. N/2 - 1, their imaginary parts (bin 0's held at 0), then the real part of
    bin N/2. Packed spectra multiply as split arrays, the last float on its own.

    Above 32 points the plans are FFTW's SIMD ones, made for 64-byte aligned arrays: the time
    arrays handed to forward() and inverse() come from allocateAlignedFloats, at a multiple of 16
    floats into it. Their last bits follow the SIMD codelets FFTW picks for the CPU. Construction
    plans (not on the audio thread; FFTW's planner is made safe for use from several threads at
    start-up, FftwPlanners.h); forward() and inverse() run on the audio thread. */
class PackedFft
{
public:
    explicit PackedFft (size_t fftSize);
    ~PackedFft();
    PackedFft (const PackedFft&) = delete;
    PackedFft& operator= (const PackedFft&) = delete;

    size_t size() const noexcept { return fftSize; }

    /** The floats a packed spectrum of fftSize points takes in an array of them: N + 1 rounded up
        to whole cache lines. */
    static size_t strideFor (size_t fftSize) noexcept;

    /** Copies bins begin ..< end of a packed spectrum of fftSize points from from to to. */
    static void copyBins (const float* from, float* to, size_t fftSize, size_t begin, size_t end) noexcept
    {
        const auto half = fftSize / 2;
        const auto complexEnd = std::max (begin, std::min (end, half));
        std::copy (from + begin, from + complexEnd, to + begin);
        std::copy (from + half + begin, from + half + complexEnd, to + half + begin);

        if (end > half)
            to[fftSize] = from[fftSize];
    }

    /** N samples to a packed spectrum. */
    void forward (const float* time, float* packed) noexcept;

    /** A packed spectrum to N samples, unscaled: N times the signal it is the spectrum of. */
    void inverse (const float* packed, float* time) noexcept;

private:
    size_t fftSize = 0, half = 0;
    AlignedFloats bins; // N / 2 + 1 interleaved complex values, FFTW's side
    fftwf_plan_s* forwardPlan = nullptr;
    fftwf_plan_s* inversePlan = nullptr;
};
