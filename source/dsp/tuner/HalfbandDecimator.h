#pragma once

#include <array>
#include <vector>

/** Lowers a window's sample rate by a power of two: each halving low-passes it with a half-band
    FIR (zero beyond the window's ends) and keeps every other sample, so output sample i stands
    for input sample i * factor. A halving passes 0 .. 0.125 of its input rate within 0.1 dB and
    rejects 0.375 .. 0.5 by 39 dB or more, so little folds into the band below 0.125.

    prepare() allocates; process() does not for windows up to the prepared length. */
class HalfbandDecimator
{
public:
    HalfbandDecimator();

    void prepare (int maxCount);

    /** Writes (count + factor - 1) / factor samples to output and returns that count. */
    int process (const float* input, int count, int factor, float* output);

    /** Taps either side of the centre that are not zero (every odd one). */
    static constexpr int sideTaps = 4;

private:
    int halve (const float* input, int count, float* output) noexcept;

    std::array<float, sideTaps> taps {}; // at offsets 1, 3, 5, ...
    std::vector<float> evens, odds;      // the input split, the odd samples with zeros around them
    std::vector<float> stage;            // a halving between two others
};
