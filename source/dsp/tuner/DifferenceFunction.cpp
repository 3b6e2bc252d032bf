#include "DifferenceFunction.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <mutex>

struct DifferenceFunction::Plans
{
    ~Plans()
    {
        for (auto* plan : forward)
            fftw_destroy_plan (plan);
        for (auto* plan : inverse)
            fftw_destroy_plan (plan);
    }

    std::vector<fftw_plan> forward, inverse; // [log2 (size) - 3]
    std::vector<std::complex<double>> spectrum;
};

DifferenceFunction::DifferenceFunction() = default;
DifferenceFunction::~DifferenceFunction() = default;

void DifferenceFunction::prepare (int maxCount)
{
    // Several tuners may prepare at once on different threads.
    static std::once_flag plannerMadeThreadSafe;
    std::call_once (plannerMadeThreadSafe, [] { fftw_make_planner_thread_safe(); });

    // a window and its largest lag must fit without the circular correlation wrapping round
    auto maxFftSize = 8;
    while (maxFftSize < 2 * maxCount)
        maxFftSize *= 2;

    correlation.assign ((size_t) maxFftSize, 0.0);
    squareSums.assign ((size_t) std::max (0, maxCount) + 1, 0.0);

    plans = std::make_unique<Plans>();
    plans->spectrum.assign ((size_t) maxFftSize / 2 + 1, {});
    auto* const spectrum = reinterpret_cast<fftw_complex*> (plans->spectrum.data());
    for (int size = 8; size <= maxFftSize; size *= 2)
    {
        plans->forward.push_back (fftw_plan_dft_r2c_1d (size, correlation.data(), spectrum, FFTW_ESTIMATE));
        plans->inverse.push_back (fftw_plan_dft_c2r_1d (size, spectrum, correlation.data(), FFTW_ESTIMATE));
    }
}

void DifferenceFunction::compute (const float* x, int count, int tauMax, float* d) noexcept
{
    if (count + 1 > (int) squareSums.size())
    {
        computeDirect (x, count, tauMax, d);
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
            d[tau] = (float) std::max (0.0, head + tail - 2.0 * correlation[(size_t) tau]);
        }
    }

    for (int tau = std::max (1, lags + 1); tau <= tauMax; ++tau)
        d[tau] = 0.0f;
}

void DifferenceFunction::computeDirect (const float* x, int count, int tauMax, float* d) noexcept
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
}

void DifferenceFunction::sumSquares (const float* x, int count) noexcept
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

void DifferenceFunction::autocorrelate (const float* x, int count, int fftSize) noexcept
{
    auto planIndex = (size_t) 0;
    while ((8 << planIndex) < fftSize)
        ++planIndex;

    std::copy (x, x + count, correlation.begin());
    std::fill (correlation.begin() + count, correlation.begin() + fftSize, 0.0);
    fftw_execute (plans->forward[planIndex]);

    // The power spectrum, transformed back: the circular autocorrelation, fftSize times over.
    const auto scale = 1.0 / fftSize;
    for (int k = 0; k <= fftSize / 2; ++k)
        plans->spectrum[(size_t) k] = std::norm (plans->spectrum[(size_t) k]) * scale;
    fftw_execute (plans->inverse[planIndex]);
}
