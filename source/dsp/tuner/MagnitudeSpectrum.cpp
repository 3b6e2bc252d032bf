/*
 * Computes the magnitudes of a real window's spectrum through an FFTW real-to-complex plan that
 * writes out of place into its own complex buffer.
 */
#include "MagnitudeSpectrum.h"

#include "dsp/shared/FftwPlanners.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>

struct MagnitudeSpectrum::Plan
{
    ~Plan()
    {
        if (forward != nullptr)
            fftwf_destroy_plan (forward);
    }

    fftwf_plan forward = nullptr;
    std::vector<std::complex<float>> spectrum;
};

MagnitudeSpectrum::MagnitudeSpectrum() = default;
MagnitudeSpectrum::~MagnitudeSpectrum() = default;

void MagnitudeSpectrum::prepare (int newSize)
{
    // Several tuners may prepare at once on different threads.
    makeFftwPlannersThreadSafe();

    size = newSize;
    in.assign ((size_t) size, 0.0f);
    magnitudes.assign ((size_t) size / 2 + 1, 0.0f);
    // The old plan is dropped here because in.assign may have moved the buffer it points into.
    plan.reset();

    if (size > 0)
    {
        plan = std::make_unique<Plan>();
        plan->spectrum.assign ((size_t) size / 2 + 1, {});
        plan->forward = fftwf_plan_dft_r2c_1d (size, in.data(), reinterpret_cast<fftwf_complex*> (plan->spectrum.data()), FFTW_ESTIMATE);
    }
}

const float* MagnitudeSpectrum::transform (int lastBin) noexcept
{
    // When size is 0 there is no plan, and the result is a single zero.
    if (plan == nullptr)
        return magnitudes.data();

    fftwf_execute (plan->forward);
    // lastBin is clamped to 0 .. size / 2. Bins above it keep their values from earlier calls.
    const auto bins = std::min ((size_t) std::max (0, lastBin) + 1, magnitudes.size());
    for (size_t k = 0; k < bins; ++k)
        magnitudes[k] = std::sqrt (std::norm (plan->spectrum[k]));
    return magnitudes.data();
}
