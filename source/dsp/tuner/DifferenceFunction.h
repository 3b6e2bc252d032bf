#pragma once

#include <memory>
#include <vector>

/** YIN's difference function d[tau] = sum over j < count - tau of (x[j] - x[j + tau])^2.

    It is computed as the two energy sums (the window's energy less the samples the lag leaves
    out at either end) minus twice the autocorrelation, which comes from FFTW's real transforms
    in Real precision: O(N log N) instead of O(N * tauMax). In double the results match the direct sum to float rounding; in
    float the autocorrelation is right to about 1e-6 of the window's energy, enough for a
    curve that only guides a search, at about half the work. Windows longer than prepared for
    fall back to the direct sum. prepare() allocates and plans (not on the audio thread);
    compute() neither allocates nor plans. */
template <typename Real>
class DifferenceFunction
{
public:
    DifferenceFunction();
    ~DifferenceFunction();
    DifferenceFunction (const DifferenceFunction&) = delete;
    DifferenceFunction& operator= (const DifferenceFunction&) = delete;

    /** Sizes the FFT for windows of up to maxCount samples and lags up to maxCount. */
    void prepare (int newMaxCount);

    /** Writes d[1..tauMax]; d[0] is left alone. A lag of count or more gives 0. When asked for,
        also the autocorrelation r[0..tauMax], the sum over j < count - tau of x[j] x[j + tau]. */
    void compute (const float* x, int count, int tauMax, float* d, double* r = nullptr) noexcept;

    /** The plain double sums, one lag at a time. */
    static void computeDirect (const float* x, int count, int tauMax, float* d, double* r = nullptr) noexcept;

private:
    void autocorrelate (const float* x, int count, int fftSize) noexcept;

    struct Plans;
    std::unique_ptr<Plans> plans; // a forward and an inverse real transform per power-of-two size

    std::vector<Real> correlation;  // the padded window in, sum of x[j] x[j + tau] out
    int maxCount = -1;              // the longest window prepared for
};

extern template class DifferenceFunction<double>;
extern template class DifferenceFunction<float>;
