/*
 * Computes YIN's difference function for a float window. prepare() makes a forward and an inverse
 * FFTW real plan for each power-of-two size from 8 up to the first that holds twice maxCount, all
 * bound to the one correlation buffer and spectrum. compute() picks the smallest size that holds
 * the window plus its lags, has autocorrelate() fill correlation, and turns that into d with
 * energies updated one lag at a time. Windows longer than maxCount go to computeDirect(), so an
 * unprepared object (maxCount -1) takes the direct sums for every non-empty window.
 */
#include "DifferenceFunction.h"

#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/FftwPlanners.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace
{
/** FFTW's interface in one precision. */
template <typename Real>
struct Fftw;

template <>
struct Fftw<double>
{
    using Plan = fftw_plan;
    using Complex = fftw_complex;
    // The plan keeps the buffer pointers it is given, and execute() reuses them, so correlation
    // and spectrum must not be reallocated after planning.
    static Plan forward (int n, double* in, Complex* out) { return fftw_plan_dft_r2c_1d (n, in, out, FFTW_ESTIMATE); }
    static Plan inverse (int n, Complex* in, double* out) { return fftw_plan_dft_c2r_1d (n, in, out, FFTW_ESTIMATE); }
    static void execute (Plan plan) noexcept { fftw_execute (plan); }
    static void destroy (Plan plan) { fftw_destroy_plan (plan); }
};

template <>
struct Fftw<float>
{
    using Plan = fftwf_plan;
    using Complex = fftwf_complex;
    static Plan forward (int n, float* in, Complex* out) { return fftwf_plan_dft_r2c_1d (n, in, out, FFTW_ESTIMATE); }
    static Plan inverse (int n, Complex* in, float* out) { return fftwf_plan_dft_c2r_1d (n, in, out, FFTW_ESTIMATE); }
    static void execute (Plan plan) noexcept { fftwf_execute (plan); }
    static void destroy (Plan plan) { fftwf_destroy_plan (plan); }
};
/** The sum of x[j]^2 in double, in four sums side by side: one chain of dependent additions
    would take four times as long. */
double energy (const float* x, int count) noexcept
{
    // Lane k sums the terms at j + k; the tail after the last full group of four goes into
    // sums[0].
    std::array<double, 4> sums {};
    auto j = 0;
    for (; j + 4 <= count; j += 4)
        for (size_t k = 0; k < 4; ++k)
            sums[k] += (double) x[j + (int) k] * x[j + (int) k];
    for (; j < count; ++j)
        sums[0] += (double) x[j] * x[j];
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}
} // namespace

template <typename Real>
struct DifferenceFunction<Real>::Plans
{
    ~Plans()
    {
        for (auto plan : forward)
            Fftw<Real>::destroy (plan);
        for (auto plan : inverse)
            Fftw<Real>::destroy (plan);
    }

    // Plans for size 8 sit at index 0, for 16 at 1, and so on.
    std::vector<typename Fftw<Real>::Plan> forward, inverse; // [log2 (size) - 3]
    std::vector<std::complex<Real>> spectrum;
};

template <typename Real>
DifferenceFunction<Real>::DifferenceFunction() = default;
template <typename Real>
DifferenceFunction<Real>::~DifferenceFunction() = default;

template <typename Real>
void DifferenceFunction<Real>::prepare (int newMaxCount)
{
    // Several tuners may prepare at once on different threads.
    makeFftwPlannersThreadSafe();

    // a window and its largest lag must fit without the circular correlation wrapping round
    maxCount = std::max (0, newMaxCount);
    // For maxCount 100 the sizes run 8, 16 ... 256, the first at least 200: six pairs of plans.
    auto maxFftSize = 8;
    while (maxFftSize < 2 * maxCount)
        maxFftSize *= 2;

    correlation.assign ((size_t) maxFftSize, Real (0));

    // The old Plans, and with them their FFTW plans, are destroyed here, after correlation has
    // been reassigned and before the new plans bind to it.
    plans = std::make_unique<Plans>();
    plans->spectrum.assign ((size_t) maxFftSize / 2 + 1, {});
    auto* const spectrum = reinterpret_cast<typename Fftw<Real>::Complex*> (plans->spectrum.data());
    for (int size = 8; size <= maxFftSize; size *= 2)
    {
        plans->forward.push_back (Fftw<Real>::forward (size, correlation.data(), spectrum));
        plans->inverse.push_back (Fftw<Real>::inverse (size, spectrum, correlation.data()));
    }
}

template <typename Real>
GALDREN_DISPATCHED void DifferenceFunction<Real>::compute (const float* x, int count, int tauMax, float* d, double* r) noexcept
{
    if (count > maxCount)
    {
        computeDirect (x, count, tauMax, d, r);
        return;
    }

    // lags of count or more leave no terms
    const auto lags = std::min (tauMax, count - 1);

    if (lags >= 1)
    {
        // Padding of at least lags zeros keeps the circular wrap out of lags 0..lags: for count
        // 100 and tauMax 50 the need is 150, so fftSize is 256.
        auto fftSize = 8;
        while (fftSize < count + lags)
            fftSize *= 2;

        autocorrelate (x, count, fftSize);

        // the energies of x[0 .. count - tau) and x[tau .. count), a sample less at each lag
        auto head = energy (x, count), tail = head;
        // At tau 1, head has lost x[count - 1] and tail x[0], leaving the energies of x[0 .. count
        // - 1) and x[1 .. count).
        for (int tau = 1; tau <= lags; ++tau)
        {
            head -= (double) x[count - tau] * x[count - tau];
            tail -= (double) x[tau - 1] * x[tau - 1];
            // rounding can leave a tiny negative where the window repeats exactly
            d[tau] = (float) std::max (0.0, head + tail - 2.0 * (double) correlation[(size_t) tau]);
        }
    }

    // Lags past count - 1 have no terms; with a window of one sample or none, every lag from 1 is
    // zeroed.
    for (int tau = std::max (1, lags + 1); tau <= tauMax; ++tau)
        d[tau] = 0.0f;

    if (r != nullptr)
    {
        if (lags >= 1)
            std::copy (correlation.begin(), correlation.begin() + lags + 1, r);
        else
            r[0] = count == 1 ? (double) x[0] * x[0] : 0.0; // a window of one sample or none
        for (int tau = std::max (1, lags + 1); tau <= tauMax; ++tau)
            r[tau] = 0.0;
    }
}

template <typename Real>
void DifferenceFunction<Real>::computeDirect (const float* x, int count, int tauMax, float* d, double* r) noexcept
{
    for (int tau = 1; tau <= tauMax; ++tau)
    {
        double sum = 0.0;
        for (int j = 0; j < count - tau; ++j)
        {
            const auto diff = (double) x[j] - (double) x[j + tau];
            sum += diff * diff;
        }
        d[tau] = (float) sum;
    }

    if (r != nullptr)
        for (int tau = 0; tau <= tauMax; ++tau)
        {
            double sum = 0.0;
            for (int j = 0; j < count - tau; ++j)
                sum += (double) x[j] * x[j + tau];
            r[tau] = sum;
        }
}

template <typename Real>
void DifferenceFunction<Real>::autocorrelate (const float* x, int count, int fftSize) noexcept
{
    auto planIndex = (size_t) 0;
    // The plan index is log2 (fftSize) - 3: 256 gives 5.
    while ((8 << planIndex) < fftSize)
        ++planIndex;

    std::copy (x, x + count, correlation.begin());
    // Zeroes only the first fftSize samples, the part this size's plan reads; anything after them
    // is left as it was.
    std::fill (correlation.begin() + count, correlation.begin() + fftSize, Real (0));
    Fftw<Real>::execute (plans->forward[planIndex]);

    // The power spectrum, transformed back: the circular autocorrelation, fftSize times over.
    const auto scale = Real (1) / (Real) fftSize;
    // The real forward transform gives fftSize / 2 + 1 bins. The inverse is unnormalised, so each
    // power is divided by fftSize here; correlation[tau] then comes back as the plain sum.
    for (int k = 0; k <= fftSize / 2; ++k)
        plans->spectrum[(size_t) k] = std::norm (plans->spectrum[(size_t) k]) * scale;
    Fftw<Real>::execute (plans->inverse[planIndex]);
}

// These match the extern template declarations in the header, so these two precisions are the only
// ones ever built.
template class DifferenceFunction<double>;
template class DifferenceFunction<float>;
