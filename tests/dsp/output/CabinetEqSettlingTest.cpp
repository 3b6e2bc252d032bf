/*
 * Checks that a CabinetEq whose setting changes during playback ends up just like one prepared
 * with the final value from the start. Each Move names one setting and its start and end values.
 * SettlingRig owns the atomics the EQ reads through its ParameterSource, raises the dirty flag on
 * every change, and plays one channel in 128-sample blocks. Each rig is set, then prepared, then
 * run. After the glide, the live rig's coefficients must match the other rig's bit for bit, and
 * their outputs from the settled point on must differ by less than -100 dB.
 */
#include "dsp/output/CabinetEq.h"
#include "support/FloatBits.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

/** A setting that moves while the EQ plays: which value, from what to what. */
struct Move
{
    const char* name;
    // target picks which atomic set() writes; bandIndex is read only when target is band.
    enum Target { highPass, lowPass, band } target;
    int bandIndex;
    float from, to;
};

// gtest calls this to print a parameter, so a failure shows the move's name instead of raw bytes.
void PrintTo (const Move& move, std::ostream* os)
{
    *os << move.name;
}

// Each from value equals the rig's starting value: 80 Hz, 9000 Hz, or 0 dB for a band, since
// bandDb is value-initialised. The last move is a step of only 0.01 dB.
const Move moves[] = {
    { "LowPass9kTo5k", Move::lowPass, 0, 9000.0f, 5000.0f },
    { "HighPass80To200", Move::highPass, 0, 80.0f, 200.0f },
    { "Band2kUp6dB", Move::band, 5, 0.0f, 6.0f },
    { "Band60Down12dB", Move::band, 0, 0.0f, -12.0f },
    { "Band500BySmallStep", Move::band, 3, 0.0f, 0.01f },
};

/** An EQ on parameter values a test moves, run in blocks of 128 on one channel. */
struct SettlingRig
{
    std::atomic<float> highPassHz { 80.0f }, lowPassHz { 9000.0f };
    std::array<std::atomic<float>, CabinetEq::numBands> bandDb {};
    std::atomic<bool> dirty { false };
    CabinetEq eq;

    SettlingRig()
    {
        // The band pointers are left empty here and filled in by the loop that follows.
        CabinetEq::ParameterSource source { &highPassHz, &lowPassHz, {}, &dirty };
        for (size_t k = 0; k < bandDb.size(); ++k)
            source.bandDb[k] = &bandDb[k];
        eq.setParameterSource (source);
    }

    void set (const Move& move, float value)
    {
        if (move.target == Move::highPass)
            highPassHz = value;
        else if (move.target == Move::lowPass)
            lowPassHz = value;
        else
            bandDb[(size_t) move.bandIndex] = value;

        // The flag is raised only after the new value has been stored.
        dirty = true;
    }

    // Copies input[from, to) and filters the copy in place. The last block may be short: 96000 -
    // 4800 = 91200 samples gives 712 blocks of 128 and one of 64.
    std::vector<float> run (const std::vector<float>& input, int from, int to)
    {
        std::vector<float> output (input.begin() + from, input.begin() + to);
        for (int start = 0; start < (int) output.size(); start += blockSize)
        {
            float* channel[] = { output.data() + start };
            // The AudioBuffer wraps the existing pointer, so the EQ writes straight into output.
            juce::AudioBuffer<float> block (channel, 1, std::min (blockSize, (int) output.size() - start));
            eq.process (block, block.getNumSamples(), 1);
        }
        return output;
    }
};

// Comparing bit patterns means any rounding difference fails, and so does +0 against -0.
void expectSameCoefficients (const BiquadCoefficients& live, const BiquadCoefficients& atStart, const char* filter)
{
    using floatbits::bitsOf;
    EXPECT_EQ (bitsOf (live.b0), bitsOf (atStart.b0)) << filter;
    EXPECT_EQ (bitsOf (live.b1), bitsOf (atStart.b1)) << filter;
    EXPECT_EQ (bitsOf (live.b2), bitsOf (atStart.b2)) << filter;
    EXPECT_EQ (bitsOf (live.a1), bitsOf (atStart.a1)) << filter;
    EXPECT_EQ (bitsOf (live.a2), bitsOf (atStart.a2)) << filter;
}
} // namespace

class CabinetEqSettling : public ::testing::TestWithParam<Move>
{
};

// A value reached by a glide must sound as the same value set before playing.
TEST_P (CabinetEqSettling, AValueReachedLiveSoundsAsTheSameValueSetAtTheStart)
{
    const auto& move = GetParam();
    // At 48 kHz these are 100 ms, 1 s and 2 s.
    constexpr int changeAt = 4800, settledAt = 10 * 4800, length = 20 * 4800;
    const auto input = testsignals::guitarRiff (sampleRate);
    ASSERT_GE ((int) input.size(), length);

    SettlingRig live;
    // The value is set before prepare() so the EQ starts settled at from.
    live.set (move, move.from);
    live.eq.prepare (sampleRate, blockSize, true);
    live.run (input, 0, changeAt);
    live.set (move, move.to);
    // liveOutput[0] corresponds to input[changeAt].
    const auto liveOutput = live.run (input, changeAt, length);

    SettlingRig atStart;
    atStart.set (move, move.to);
    atStart.eq.prepare (sampleRate, blockSize, true);
    const auto startOutput = atStart.run (input, 0, length);

    expectSameCoefficients (live.eq.getHighPassCoefficients(), atStart.eq.getHighPassCoefficients(), "high-pass");
    expectSameCoefficients (live.eq.getLowPassCoefficients(), atStart.eq.getLowPassCoefficients(), "low-pass");
    for (int band = 0; band < CabinetEq::numBands; ++band)
        expectSameCoefficients (live.eq.getBandCoefficients (band), atStart.eq.getBandCoefficients (band), "band");

    // The offset settledAt - changeAt = 43200 lines liveOutput up with startOutput[settledAt].
    // Each tail holds 48000 samples.
    const std::vector<float> liveTail (liveOutput.begin() + (settledAt - changeAt), liveOutput.end());
    const std::vector<float> startTail (startOutput.begin() + settledAt, startOutput.end());
    EXPECT_LT (testsignals::differenceDb (startTail, liveTail), -100.0);
}

INSTANTIATE_TEST_SUITE_P (Moves, CabinetEqSettling, ::testing::ValuesIn (moves), [] (const auto& info) { return std::string (info.param.name); });
