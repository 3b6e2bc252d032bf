#include "dsp/shared/Biquad.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using namespace testsignals;

constexpr double fs = 48000.0;

/** Runs the samples through the filter sample by sample, as the block path did before it could
    skip a pass-through block. */
std::vector<float> runPerSample (Biquad filter, std::vector<float> x)
{
    for (auto& sample : x)
        sample = filter.processSample (sample);
    return x;
}
} // namespace

// A flat band (0 dB) skips its blocks; the result must be what the arithmetic gives anyway.
TEST (Biquad, FlatPeakBlockMatchesPerSampleArithmetic)
{
    Biquad flat;
    flat.setCoefficients (BiquadDesign::peak (fs, 1000.0, 0.7f, 1.0f));
    const auto input = pluckedString (fs, 110.0, 4096);

    auto block = input;
    flat.process (block.data(), static_cast<int> (block.size()));

    EXPECT_EQ (block, runPerSample (flat, input));
    EXPECT_EQ (block, input);
}

// A band switched to 0 dB while it still rings must ring out, not stop dead.
TEST (Biquad, BandSetFlatWhileRingingKeepsItsTail)
{
    Biquad band;
    band.setCoefficients (BiquadDesign::peak (fs, 200.0, 4.0f, 8.0f));
    auto excite = impulse (256);
    band.process (excite.data(), static_cast<int> (excite.size()));

    band.setCoefficients (BiquadDesign::peak (fs, 200.0, 4.0f, 1.0f));
    const auto reference = runPerSample (band, std::vector<float> (512, 0.0f));
    std::vector<float> tail (512, 0.0f);
    band.process (tail.data(), static_cast<int> (tail.size()));

    EXPECT_GT (peak (tail.data(), static_cast<int> (tail.size())), 1.0e-3f);
    EXPECT_EQ (tail, reference);
}

// A filtered copy (out of place) is the in-place block bit for bit, the input left as it was:
// for a ringing band, and for a flat one that skips its block and only copies.
TEST (Biquad, OutOfPlaceBlockMatchesInPlace)
{
    for (const auto gain : { 4.0f, 1.0f })
    {
        Biquad inPlace;
        inPlace.setCoefficients (BiquadDesign::peak (fs, 1000.0, 0.7f, gain));
        auto outOfPlace = inPlace;
        const auto input = pluckedString (fs, 110.0, 4096);

        auto block = input;
        std::vector<float> copy (input.size());
        for (size_t start = 0; start < input.size(); start += 100)
        {
            const auto n = static_cast<int> (std::min<size_t> (100, input.size() - start));
            inPlace.process (block.data() + start, n);
            outOfPlace.process (input.data() + start, copy.data() + start, n);
        }

        EXPECT_EQ (copy, block) << "gain " << gain;
    }
}
