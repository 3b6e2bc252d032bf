#pragma once

#include <memory>
#include <vector>

/** Magnitudes |X[k]|, k = 0 .. size / 2, of a real window's spectrum, from FFTW's float real
    transform, planned out of place in prepare(). transform() neither allocates nor plans. */
class MagnitudeSpectrum
{
public:
    MagnitudeSpectrum();
    ~MagnitudeSpectrum();
    MagnitudeSpectrum (const MagnitudeSpectrum&) = delete;
    MagnitudeSpectrum& operator= (const MagnitudeSpectrum&) = delete;

    /** size is a power of two; 0 leaves no transform. */
    void prepare (int size);

    int getSize() const noexcept { return size; }

    /** The window to transform: size values, filled by the caller. */
    float* input() noexcept { return in.data(); }

    /** Transforms the input; returns the magnitudes, those of bins 0 .. lastBin (at most size / 2)
        worked out. */
    const float* transform (int lastBin) noexcept;

private:
    struct Plan;
    std::unique_ptr<Plan> plan;
    int size = 0;
    std::vector<float> in, magnitudes;
};
