#include "dsp/cab/PackedFft.h"

#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/FftwPlanners.h"
#include "dsp/shared/SplitComplex.h"

#include <fftw3.h>
#include <juce_core/juce_core.h>

namespace
{
// From start-up on.
const bool plannerMadeThreadSafe = [] {
    makeFftwPlannersThreadSafe();
    return true;
}();

constexpr size_t floatsPerCacheLine = 16;

// FFTW's SIMD plans cost more instructions than its scalar ones up to this size.
constexpr size_t largestScalarSize = 32;
} // namespace

PackedFft::PackedFft (size_t newFftSize)
    : fftSize (newFftSize), half (newFftSize / 2), bins (allocateAlignedFloats (2 * (newFftSize / 2 + 1)))
{
    jassert (plannerMadeThreadSafe && fftSize >= 2 && juce::isPowerOfTwo (fftSize));

    // Planned on arrays of the alignment every later call brings; ESTIMATE plans are the same
    // on every run, and so are the samples.
    auto time = allocateAlignedFloats (fftSize);
    auto* complexBins = reinterpret_cast<fftwf_complex*> (bins.get());
    const auto flags = FFTW_ESTIMATE | (fftSize <= largestScalarSize ? FFTW_UNALIGNED : 0u);
    forwardPlan = fftwf_plan_dft_r2c_1d ((int) fftSize, time.get(), complexBins, flags);
    inversePlan = fftwf_plan_dft_c2r_1d ((int) fftSize, complexBins, time.get(), flags);
}

PackedFft::~PackedFft()
{
    for (auto plan : { forwardPlan, inversePlan })
        if (plan != nullptr)
            fftwf_destroy_plan (plan);
}

size_t PackedFft::strideFor (size_t fftSize) noexcept
{
    return (fftSize + 1 + floatsPerCacheLine - 1) / floatsPerCacheLine * floatsPerCacheLine;
}

GALDREN_DISPATCHED void PackedFft::forward (const float* time, float* packed) noexcept
{
    // r2c does not write to its input (FFTW preserves it for out-of-place real-to-complex).
    fftwf_execute_dft_r2c (forwardPlan, const_cast<float*> (time), reinterpret_cast<fftwf_complex*> (bins.get()));

    const auto* c = bins.get();
    SplitComplex::split (c, packed, packed + half, half);
    packed[half] = 0.0f;
    packed[fftSize] = c[fftSize];
}

GALDREN_DISPATCHED void PackedFft::inverse (const float* packed, float* time) noexcept
{
    auto* c = bins.get();
    SplitComplex::interleave (packed, packed + half, c, half);
    c[1] = 0.0f;
    c[fftSize] = packed[fftSize];
    c[fftSize + 1] = 0.0f;

    fftwf_execute_dft_c2r (inversePlan, reinterpret_cast<fftwf_complex*> (c), time);
}
