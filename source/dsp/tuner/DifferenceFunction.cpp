#include "DifferenceFunction.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <mutex>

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
    static void makePlannerThreadSafe() { fftw_make_planner_thread_safe(); }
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
    static void makePlannerThreadSafe() { fftwf_make_planner_thread_safe(); }
    static Plan forward (int n, float* in, Complex* out) { return fftwf_plan_dft_r2c_1d (n, in, out, FFTW_ESTIMATE); }
    static Plan inverse (int n, Complex* in, float* out) { return fftwf_plan_dft_c2r_1d (n, in, out, FFTW_ESTIMATE); }
    static void execute (Plan plan) noexcept { fftwf_execute (plan); }
    static void destroy (Plan plan) { fftwf_destroy_plan (plan); }
};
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

    std::vector<typename Fftw<Real>::Plan> forward, inverse; // [log2 (size) - 3]
    std::vector<std::complex<Real>> spectrum;
};

template <typename Real>
DifferenceFunction<Real>::DifferenceFunction() = default;
template <typename Real>
DifferenceFunction<Real>::~DifferenceFunction() = default;

template <typename Real>
void DifferenceFunction<Real>::prepare (int maxCount)
{
    // Several tuners may prepare at once on different threads.
    static std::once_flag plannerMadeThreadSafe;
    std::call_once (plannerMadeThreadSafe, [] { Fftw<Real>::makePlannerThreadSafe(); });

    // a window and its largest lag must fit without the circular correlation wrapping round
    auto maxFftSize = 8;
    while (maxFftSize < 2 * maxCount)
        maxFftSize *= 2;

    correlation.assign ((size_t) maxFftSize, Real (0));
    squareSums.assign ((size_t) std::max (0, maxCount) + 1, 0.0);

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
void DifferenceFunction<Real>::compute (const float* x, int count, int tauMax, float* d, double* r) noexcept
{
    if (count + 1 > (int) squareSums.size())
    {
        computeDirect (x, count, tauMax, d, r);
        return;
    }

    // lags of count or more leave no terms
    const auto lags = std::min (tauMax, count - 1);

    if (lags >= 1)
    {
        auto fftSize = 8;
        while (fftSize < count + lags)
            fftSize *= 2;

        autocorrelate (x, count, fftSize);

        sumSquares (x, count);

        const auto total = squareSums[(size_t) count];
        for (int tau = 1; tau <= lags; ++tau)
        {
            const auto head = squareSums[(size_t) (count - tau)]; // x[0 .. count - tau)
            const auto tail = total - squareSums[(size_t) tau];   // x[tau .. count)
            // rounding can leave a tiny negative where the window repeats exactly
            d[tau] = (float) std::max (0.0, head + tail - 2.0 * (double) correlation[(size_t) tau]);
        }
    }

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
void DifferenceFunction<Real>::sumSquares (const float* x, int count) noexcept
{
    // Four quarters summed side by side, then each shifted by the quarters before it: one long
    // chain of dependent additions would take four times as long.
    constexpr int parts = 4;
    const auto quarter = count / parts;
    std::array<double, parts> sums {};
    squareSums[0] = 0.0;

    for (int j = 0; j < quarter; ++j)
        for (int p = 0; p < parts; ++p)
        {
            const auto k = p * quarter + j;
            sums[(size_t) p] += (double) x[k] * x[k];
            squareSums[(size_t) k + 1] = sums[(size_t) p];
        }

    for (int p = 1; p < parts; ++p)
    {
        const auto offset = squareSums[(size_t) (p * quarter)]; // the quarters before, shifted already
        for (int k = p * quarter; k < (p + 1) * quarter; ++k)
            squareSums[(size_t) k + 1] += offset;
    }

    for (int k = parts * quarter; k < count; ++k)
        squareSums[(size_t) k + 1] = squareSums[(size_t) k] + (double) x[k] * x[k];
}

template <typename Real>
void DifferenceFunction<Real>::autocorrelate (const float* x, int count, int fftSize) noexcept
{
    auto planIndex = (size_t) 0;
    while ((8 << planIndex) < fftSize)
        ++planIndex;

    std::copy (x, x + count, correlation.begin());
    std::fill (correlation.begin() + count, correlation.begin() + fftSize, Real (0));
    Fftw<Real>::execute (plans->forward[planIndex]);

    // The power spectrum, transformed back: the circular autocorrelation, fftSize times over.
    const auto scale = Real (1) / (Real) fftSize;
    for (int k = 0; k <= fftSize / 2; ++k)
        plans->spectrum[(size_t) k] = std::norm (plans->spectrum[(size_t) k]) * scale;
    Fftw<Real>::execute (plans->inverse[planIndex]);
}

template class DifferenceFunction<double>;
template class DifferenceFunction<float>;
