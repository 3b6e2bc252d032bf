#pragma once

#include <array>
#include <cstddef>
#include <vector>

/** Lowers a window's sample rate by a power of two: each halving low-passes it with a half-band
    FIR (zero beyond the window's ends) and keeps every other sample, so output sample i stands
    for input sample i * factor. The last halving passes 0 .. 0.125 of its input rate within
    0.1 dB and rejects 0.375 .. 0.5 by 39 dB or more, so little folds into the band below 0.125
    of its input rate. Those before it only need to keep that band, below 0.0625 of theirs, and
    reject what would fold into it, above 0.4375, which a shorter filter does by 49 dB.

    prepare() allocates; process() does not for windows up to the prepared length. */
class HalfbandDecimator
{
public:
    HalfbandDecimator();

    void prepare (int maxCount);

    /** Writes (count + factor - 1) / factor samples to output and returns that count. */
    int process (const float* input, int count, int factor, float* output);

private:
    /** Taps either side of the centre that are not zero (every odd one), of the last halving. */
    static constexpr std::size_t sideTaps = 4;
    static constexpr std::size_t earlySideTaps = 3;

    template <std::size_t halfTaps>
    int halve (const float* input, int count, float* output, const std::array<float, halfTaps>& taps) noexcept;

    template <std::size_t halfTaps>
    static std::array<float, halfTaps> design();

    const std::array<float, sideTaps> lastTaps;   // at offsets 1, 3, 5, ...
    const std::array<float, earlySideTaps> earlyTaps;
    std::vector<float> evens, odds;      // the input split, the odd samples with zeros around them
    std::vector<float> stage;            // a halving between two others
};
