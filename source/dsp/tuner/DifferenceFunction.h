#pragma once

#include <vector>

/** YIN's difference function d[tau] = sum over j < count - tau of (x[j] - x[j + tau])^2.

    It is computed as the two energy sums (running sums of squares) minus twice the
    autocorrelation, which comes from a double-precision real FFT: O(N log N) instead of
    O(N * tauMax), with results that match the direct sum to float rounding. Windows longer than
    prepared for fall back to the direct sum. No allocation after prepare(). */
class DifferenceFunction
{
public:
    /** Sizes the FFT for windows of up to maxCount samples and lags up to maxCount. */
    void prepare (int maxCount);

    /** Writes d[1..tauMax]; d[0] is left alone. A lag of count or more gives 0. */
    void compute (const float* x, int count, int tauMax, float* d) noexcept;

    /** The plain double sum, one lag at a time. */
    static void computeDirect (const float* x, int count, int tauMax, float* d) noexcept;

private:
    void autocorrelate (const float* x, int count, int fftSize) noexcept;
    void transformBitReversed (int size) noexcept;

    int maxFftSize = 0;
    // complex data of half the FFT size, in split form; twiddles of each butterfly stage of the
    // half-size transform one after another (stage h uses entries h - 1 .. 2h - 2)
    std::vector<double> real, imag, stageCos, stageSin;
    std::vector<double> unpackCos, unpackSin; // e^(-2 pi i k / maxFftSize), k = 0 .. maxFftSize / 2
    std::vector<int> bitReversed;             // of the largest half size
    std::vector<double> power;                // |X[k]|^2, k = 0 .. fftSize / 2
    std::vector<double> correlation;          // sum of x[j] x[j + tau], tau = 0 .. fftSize - 1
    std::vector<double> squareSums;           // squareSums[k] = sum of x[j]^2 over j < k
};
