#include "DifferenceFunction.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

/** One stage's butterflies on the halves a and b of a block. The halves never overlap; saying so
    lets the compiler vectorise the loop. */
void butterflies (double* __restrict aRe, double* __restrict aIm, double* __restrict bRe, double* __restrict bIm, const double* __restrict wc, const double* __restrict ws, int h) noexcept
{
    for (int k = 0; k < h; ++k)
    {
        const auto tRe = bRe[k] * wc[k] - bIm[k] * ws[k];
        const auto tIm = bRe[k] * ws[k] + bIm[k] * wc[k];
        bRe[k] = aRe[k] - tRe;
        bIm[k] = aIm[k] - tIm;
        aRe[k] += tRe;
        aIm[k] += tIm;
    }
}
} // namespace

void DifferenceFunction::prepare (int maxCount)
{
    // a window and its largest lag must fit without the circular correlation wrapping round
    maxFftSize = 8;
    while (maxFftSize < 2 * maxCount)
        maxFftSize *= 2;

    const auto half = maxFftSize / 2;
    real.assign ((size_t) half, 0.0);
    imag.assign ((size_t) half, 0.0);

    stageCos.resize ((size_t) half - 1);
    stageSin.resize ((size_t) half - 1);
    for (int h = 1; h < half; h *= 2)
        for (int k = 0; k < h; ++k)
        {
            stageCos[(size_t) (h - 1 + k)] = std::cos (pi * k / h);
            stageSin[(size_t) (h - 1 + k)] = -std::sin (pi * k / h);
        }

    unpackCos.resize ((size_t) half + 1);
    unpackSin.resize ((size_t) half + 1);
    for (int k = 0; k <= half; ++k)
    {
        unpackCos[(size_t) k] = std::cos (2.0 * pi * k / maxFftSize);
        unpackSin[(size_t) k] = -std::sin (2.0 * pi * k / maxFftSize);
    }

    bitReversed.resize ((size_t) half);
    for (int i = 0; i < half; ++i)
    {
        int reversed = 0;
        for (int bit = 1, mirror = half / 2; bit < half; bit *= 2, mirror /= 2)
            if ((i & bit) != 0)
                reversed |= mirror;
        bitReversed[(size_t) i] = reversed;
    }

    power.assign ((size_t) half + 1, 0.0);
    correlation.assign ((size_t) maxFftSize, 0.0);
    squareSums.assign ((size_t) std::max (0, maxCount) + 1, 0.0);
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

        squareSums[0] = 0.0;
        for (int j = 0; j < count; ++j)
            squareSums[(size_t) j + 1] = squareSums[(size_t) j] + (double) x[j] * x[j];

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

void DifferenceFunction::autocorrelate (const float* x, int count, int fftSize) noexcept
{
    // The real signal of fftSize samples (zero-padded) is transformed as a complex signal of half
    // the size, even samples real and odd samples imaginary, and the spectrum is unpacked from it.
    const auto half = fftSize / 2;
    auto shift = 0; // the bit-reversal table is for the largest half size
    while ((half << shift) < maxFftSize / 2)
        ++shift;
    const auto unpackStride = maxFftSize / fftSize;

    std::fill (real.begin(), real.begin() + half, 0.0);
    std::fill (imag.begin(), imag.begin() + half, 0.0);
    for (int n = 0; 2 * n < count; ++n)
    {
        const auto at = (size_t) (bitReversed[(size_t) n] >> shift);
        real[at] = x[2 * n];
        imag[at] = 2 * n + 1 < count ? x[2 * n + 1] : 0.0f;
    }

    transformBitReversed (half);

    for (int k = 0; k <= half; ++k)
    {
        // Z[k] and Z[half - k], both taken modulo half
        const auto at = k == half ? 0 : k, mirror = k == 0 ? 0 : half - k;
        const auto a = real[(size_t) at], b = imag[(size_t) at];
        const auto c = real[(size_t) mirror], e = imag[(size_t) mirror];
        // the spectra of the even and the odd samples
        const auto evenRe = 0.5 * (a + c), evenIm = 0.5 * (b - e);
        const auto oddRe = 0.5 * (b + e), oddIm = 0.5 * (c - a);
        const auto wc = unpackCos[(size_t) (k * unpackStride)], ws = unpackSin[(size_t) (k * unpackStride)];
        const auto re = evenRe + wc * oddRe - ws * oddIm;
        const auto im = evenIm + wc * oddIm + ws * oddRe;
        power[(size_t) k] = re * re + im * im;
    }

    // The inverse transform of the power spectrum, packed the same way: even lags real, odd lags
    // imaginary. It is taken as the conjugate of the forward transform of the conjugate.
    for (int k = 0; k < half; ++k)
    {
        const auto sum = power[(size_t) k] + power[(size_t) (half - k)];
        const auto difference = power[(size_t) k] - power[(size_t) (half - k)];
        const auto wc = unpackCos[(size_t) (k * unpackStride)], ws = unpackSin[(size_t) (k * unpackStride)];
        const auto at = (size_t) (bitReversed[(size_t) k] >> shift);
        real[at] = sum + difference * ws;
        imag[at] = -difference * wc;
    }

    transformBitReversed (half);

    const auto scale = 1.0 / fftSize;
    for (int n = 0; n < half; ++n)
    {
        correlation[(size_t) (2 * n)] = real[(size_t) n] * scale;
        correlation[(size_t) (2 * n + 1)] = -imag[(size_t) n] * scale;
    }
}

void DifferenceFunction::transformBitReversed (int size) noexcept
{
    // radix-2 decimation in time: bit-reversed input, natural-order output
    auto* const re = real.data();
    auto* const im = imag.data();

    // the first two stages together: their twiddles are 1 and -i
    for (int start = 0; start < size; start += 4)
    {
        auto* const r = re + start;
        auto* const i = im + start;
        const auto sum01Re = r[0] + r[1], sum01Im = i[0] + i[1], diff01Re = r[0] - r[1], diff01Im = i[0] - i[1];
        const auto sum23Re = r[2] + r[3], sum23Im = i[2] + i[3], diff23Re = r[2] - r[3], diff23Im = i[2] - i[3];
        r[0] = sum01Re + sum23Re;
        i[0] = sum01Im + sum23Im;
        r[2] = sum01Re - sum23Re;
        i[2] = sum01Im - sum23Im;
        r[1] = diff01Re + diff23Im;
        i[1] = diff01Im - diff23Re;
        r[3] = diff01Re - diff23Im;
        i[3] = diff01Im + diff23Re;
    }

    for (int h = 4; h < size; h *= 2)
    {
        const auto* const wc = stageCos.data() + h - 1;
        const auto* const ws = stageSin.data() + h - 1;

        for (int start = 0; start < size; start += 2 * h)
            butterflies (re + start, im + start, re + start + h, im + start + h, wc, ws, h);
    }
}
