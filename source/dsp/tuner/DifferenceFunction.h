#pragma once

#include <memory>
#include <vector>

/** YIN's difference function d[tau] = sum over j < count - tau of (x[j] - x[j + tau])^2.

    It is computed as the two energy sums (running sums of squares) minus twice the
    autocorrelation, which comes from FFTW's double-precision real transforms: O(N log N) instead
    of O(N * tauMax), with results that match the direct sum to float rounding. Windows longer
    than prepared for fall back to the direct sum. prepare() allocates and plans (not on the
    audio thread); compute() neither allocates nor plans. */
class DifferenceFunction
{
public:
    DifferenceFunction();
    ~DifferenceFunction();
    DifferenceFunction (const DifferenceFunction&) = delete;
    DifferenceFunction& operator= (const DifferenceFunction&) = delete;

    /** Sizes the FFT for windows of up to maxCount samples and lags up to maxCount. */
    void prepare (int maxCount);

    /** Writes d[1..tauMax]; d[0] is left alone. A lag of count or more gives 0. */
    void compute (const float* x, int count, int tauMax, float* d) noexcept;

    /** The plain double sum, one lag at a time. */
    static void computeDirect (const float* x, int count, int tauMax, float* d) noexcept;

private:
    /** Fills squareSums[0..count]. */
    void sumSquares (const float* x, int count) noexcept;
    void autocorrelate (const float* x, int count, int fftSize) noexcept;

    struct Plans;
    std::unique_ptr<Plans> plans; // a forward and an inverse real transform per power-of-two size

    std::vector<double> correlation; // the padded window in, sum of x[j] x[j + tau] out
    std::vector<double> squareSums;  // squareSums[k] = sum of x[j]^2 over j < k
};
