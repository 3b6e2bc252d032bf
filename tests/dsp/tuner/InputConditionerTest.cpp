/*
 * Checks that InputConditioner gives, bit for bit, the same output as a reference chain: a
 * one-pole DC blocker with pole 0.995, a 23 Hz high-pass biquad, then 3000 Hz and 2800 Hz low-pass
 * biquads fed side by side from the high-pass output. The reference biquads are snapped to zero
 * after each block, so the conditioner's flush must happen at the same points. Block sizes from 1
 * to 2560 show that the result does not depend on how the input is split.
 */
#include "dsp/tuner/InputConditioner.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
struct BlockCase
{
    double sampleRate;
    int blockSize;
};

void PrintTo (const BlockCase& c, std::ostream* os)
{
    *os << "blocks of " << c.blockSize << " at " << c.sampleRate << " Hz";
}

class InputConditionerAsThreeBiquads : public ::testing::TestWithParam<BlockCase>
{
};

// The lanes must give exactly what the three filters give one after another, block by block,
// including the flush of tiny states after each block.
TEST_P (InputConditionerAsThreeBiquads, SampleForSample)
{
    const auto [rate, blockSize] = GetParam();
    // 0.70710678 is 1/√2, the Butterworth Q, which gives a maximally flat passband.
    constexpr auto q = 0.70710678f;
    const auto highPass = BiquadDesign::highPass (rate, 23.0f, q);
    const auto wide = BiquadDesign::lowPass (rate, 3000.0f, q);
    const auto narrow = BiquadDesign::lowPass (rate, 2800.0f, q);

    InputConditioner conditioner;
    conditioner.setCoefficients (highPass, wide, narrow);
    conditioner.reset();
    Biquad hp, lpWide, lpNarrow;
    hp.setCoefficients (highPass);
    lpWide.setCoefficients (wide);
    lpNarrow.setCoefficients (narrow);
    // State of the reference DC blocker, the previous input and output, both starting at zero like
    // the conditioner after reset.
    float dcIn = 0.0f, dcOut = 0.0f;

    // a tone with noise and an offset, then a tail that fades into the flush threshold
    auto input = testsignals::sine (rate, 196.0, 6000, 0.3f);
    const auto noise = testsignals::noise (6000, 7, 0.05f);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (input[i] + noise[i] + 0.1f) * (i < 4000 ? 1.0f : 1.0e-9f);

    std::vector<float> high (input.size()), a (input.size()), b (input.size());
    // The last block is shorter when 6000 is not a multiple of the block size: blocks of 7 end
    // with a single sample, since 857 × 7 = 5999.
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const auto count = (int) std::min ((size_t) blockSize, input.size() - start);
        conditioner.process (input.data() + start, high.data() + start, a.data() + start, b.data() + start, count);

        for (auto i = start; i < start + (size_t) count; ++i)
        {
            // y[n] = 0.995·y[n-1] + x[n] − x[n-1]; its zero at DC removes the 0.1 offset.
            dcOut = dcOut * 0.995f + (input[i] - dcIn);
            dcIn = input[i];
            const auto y = hp.processSample (dcOut);
            // Exact float equality, so the conditioner must round exactly as the separate Biquad
            // calls do.
            ASSERT_EQ (high[i], y) << "sample " << i;
            ASSERT_EQ (a[i], lpWide.processSample (y)) << "sample " << i;
            ASSERT_EQ (b[i], lpNarrow.processSample (y)) << "sample " << i;
        }
        // Snapped only after the whole block, the point where the conditioner is expected to
        // flush.
        hp.snapToZero();
        lpWide.snapToZero();
        lpNarrow.snapToZero();
    }
}

INSTANTIATE_TEST_SUITE_P (TunerConditioning, InputConditionerAsThreeBiquads,
                          ::testing::Values (BlockCase { 44100.0, 1 }, BlockCase { 44100.0, 2 }, BlockCase { 48000.0, 7 }, BlockCase { 48000.0, 384 }, BlockCase { 96000.0, 2560 }),
                          [] (const auto& info) { return std::to_string ((int) info.param.sampleRate) + "Hz_" + std::to_string (info.param.blockSize); });
} // namespace
