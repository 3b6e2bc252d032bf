/*
 * Tests UnmudProcessor at two levels. First, the static curve staticCutDb() and quietLevel(), the
 * level at and below which the curve gives no cut. Second, the processor's behaviour: a loud tone
 * settles at a 6 dB cut, a quiet one is not cut, switching off ramps the cut out, silence stays
 * silent, processing does not allocate, and call lengths do not change the output. UnmudRig
 * prepares at 48 kHz, writes the processor's target fields directly, and runs a signal through
 * views of a single buffer.
 */
#include "dsp/output/UnmudProcessor.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

struct CurveCase
{
    float overThresholdDb;
    float expectedCutDb;
};

class UnmudStaticCurve : public ::testing::TestWithParam<CurveCase>
{
};

// The third argument is the knee width, 4 dB. The values match a 4:1 ratio: 4 dB over gives 4 ×
// 0.75 = 3, and at the threshold the soft knee gives 0.75 × (0 + 2)² / (2 × 4) = 0.375.
TEST_P (UnmudStaticCurve, FourToOneWithSoftKneeLimitedToSixDb)
{
    const auto threshold = -12.0f;
    // The 6 dB limit is applied here by jlimit, not by staticCutDb.
    const auto cut = juce::jlimit (0.0f, 6.0f, UnmudProcessor::staticCutDb (threshold + GetParam().overThresholdDb, threshold, 4.0f));
    EXPECT_NEAR (cut, GetParam().expectedCutDb, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Table,
                          UnmudStaticCurve,
                          ::testing::Values (CurveCase { 10.0f, 6.0f },
                                             CurveCase { 4.0f, 3.0f },
                                             CurveCase { 2.0f, 1.5f },
                                             CurveCase { 0.0f, 0.375f },
                                             CurveCase { -2.0f, 0.0f },
                                             CurveCase { -20.0f, 0.0f }),
                          [] (const auto& info) {
                              // Names such as over10 or below2. The threshold itself is named
                              // over0.
                              const auto v = (int) info.param.overThresholdDb;
                              return (v < 0 ? "below" : "over") + std::to_string (std::abs (v));
                          });

struct QuietCase
{
    const char* name;
    float thresholdDb, kneeDb;
};

class UnmudQuietLevel : public ::testing::TestWithParam<QuietCase>
{
};

// The gain update takes no logarithm at or below the quiet level: the curve must give exactly
// no cut there, for the level in dB as the update works it out, and start just above it.
TEST_P (UnmudQuietLevel, TheCurveGivesNoCutAtOrBelowItAndStartsJustAbove)
{
    const auto [name, threshold, knee] = GetParam();
    const auto quiet = UnmudProcessor::quietLevel (threshold, knee);
    // Converts a level to dB the same way the update does: the level is floored at 1e-12 and the
    // result at -1000 dB.
    const auto levelDb = [] (float level) { return std::max (20.0f * std::log10 (std::max (level, 1.0e-12f)), -1000.0f); };

    // Walks down from the quiet level in steps of 0.1% to 1e-6. The next float below each step is
    // checked as well.
    for (auto level = quiet; level > 1.0e-6f; level *= 0.999f)
    {
        ASSERT_EQ (UnmudProcessor::staticCutDb (levelDb (level), threshold, knee), 0.0f) << "level " << level;
        ASSERT_EQ (UnmudProcessor::staticCutDb (levelDb (std::nextafter (level, 0.0f)), threshold, knee), 0.0f) << "level " << level;
    }

    // The knee only widens the curve above 2e-6, so the hard, 2e-6 and negative knees all start at
    // the threshold. For the default case, -6 dB with a 4 dB knee, the curve starts at -8 dB.
    const auto curveStart = threshold - (knee > 2.0e-6f ? 0.5f * knee : 0.0f);
    // The quiet level must sit 0.01 dB below where the curve starts.
    EXPECT_NEAR (levelDb (quiet), curveStart - 0.01f, 1.0e-4f);
    EXPECT_GT (UnmudProcessor::staticCutDb (curveStart + 0.01f, threshold, knee), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Table,
                          UnmudQuietLevel,
                          ::testing::Values (QuietCase { "Default", -6.0f, 4.0f },
                                             QuietCase { "LowestThreshold", -24.0f, 4.0f },
                                             QuietCase { "ZeroThreshold", 0.0f, 4.0f },
                                             QuietCase { "HardKnee", -12.0f, 0.0f },
                                             QuietCase { "KneeAtTheHardLimit", -12.0f, 2.0e-6f },
                                             QuietCase { "NegativeKnee", -12.0f, -3.0f },
                                             QuietCase { "WideKnee", -3.0f, 12.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
struct UnmudRig
{
    UnmudProcessor unmud;

    // The processor is prepared first, and the targets are written after.
    explicit UnmudRig (bool on, float thresholdDb = -24.0f)
    {
        unmud.prepare (48000.0);
        set (on, thresholdDb);
    }

    void set (bool on, float thresholdDb)
    {
        // Only the targets are written here. The range is 12 dB, yet the loud test expects the cut
        // to stop at 6 dB.
        unmud.thresholdTarget = thresholdDb;
        unmud.rangeTarget = 12.0f;
        unmud.amountTarget = on ? 1.0f : 0.0f;
        unmud.linkTarget = 0.0f;
    }

    // The default block of 480 samples is 10 ms at 48 kHz.
    juce::AudioBuffer<float> run (const std::vector<float>& signal, int blockSize = 480)
    {
        juce::AudioBuffer<float> out (1, (int) signal.size());
        out.copyFrom (0, 0, signal.data(), (int) signal.size());
        for (int start = 0; start < out.getNumSamples(); start += blockSize)
        {
            const auto n = std::min (blockSize, out.getNumSamples() - start);
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 1, start, n);
            unmud.process (view);
        }
        return out;
    }
};
} // namespace

TEST (UnmudProcessor, LoudMudSettlesAtTheSixDbLimit)
{
    UnmudRig rig (true);
    const auto tone = testsignals::sine (48000.0, 120.0, 48000, 0.8f);
    const auto out = rig.run (tone);

    // The cut stops at -6 dB even though the range is set to 12 dB.
    EXPECT_NEAR (rig.unmud.lastBlockGainDb, -6.0f, 1.0e-4f);
    const auto tail = 9600;
    // The gain is measured over the last 9600 samples (200 ms), against the same stretch of the
    // input.
    const auto gainDb = testsignals::rmsDb (out.getReadPointer (0, 48000 - tail), tail) - testsignals::rmsDb (tone.data() + 48000 - tail, tail);
    EXPECT_NEAR (gainDb, -6.0f, 0.2f);
    EXPECT_TRUE (rig.unmud.isActive());
}

TEST (UnmudProcessor, QuietSignalIsNotCut)
{
    UnmudRig rig (true, -6.0f);
    rig.run (testsignals::sine (48000.0, 120.0, 24000, 0.01f));
    // -1000 dB matches the floor of the dB conversion, so the recorded block gain never rose above
    // it.
    EXPECT_EQ (rig.unmud.lastBlockGainDb, -1000.0f);
}

TEST (UnmudProcessor, SwitchedOffPassesTheInputAndBecomesInactive)
{
    UnmudRig rig (true);
    const auto tone = testsignals::sine (48000.0, 120.0, 24000, 0.8f);
    rig.run (tone);
    ASSERT_TRUE (rig.unmud.isActive());

    rig.set (false, -24.0f);
    // A full 0.5 s run gives the ramp time to finish before isActive() is checked.
    rig.run (tone); // the amount ramps out, the cut returns to 0 dB
    EXPECT_FALSE (rig.unmud.isActive());

    // A third run, with the cut already back at 0 dB, must pass the tone within 1e-4.
    const auto out = rig.run (tone);
    for (int i = 0; i < out.getNumSamples(); i += 7)
        ASSERT_NEAR (out.getSample (0, i), tone[(size_t) i], 1.0e-4f);
}

TEST (UnmudProcessor, UnpreparedIsInactiveAndSilenceStaysExactZero)
{
    UnmudProcessor idle;
    EXPECT_FALSE (idle.isActive());

    UnmudRig rig (true);
    const auto out = rig.run (std::vector<float> (9600, 0.0f));
    // Silence must come out as exact zeros even with the processor switched on.
    EXPECT_EQ (out.getMagnitude (0, 0, out.getNumSamples()), 0.0f);
}

TEST (UnmudProcessor, ProcessesWithoutAllocating)
{
    UnmudRig rig (true);
    juce::AudioBuffer<float> buffer (1, 512);
    const auto tone = testsignals::sine (48000.0, 120.0, 512, 0.8f);
    ScopedAllocationCount allocations;
    for (int block = 0; block < 20; ++block)
    {
        buffer.copyFrom (0, 0, tone.data(), 512);
        // The processor is off every fourth block, and the threshold falls from -6 to -25 dB, so
        // the settings move while allocations are counted.
        rig.set (block % 4 != 0, -6.0f - (float) block);
        rig.unmud.process (buffer);
    }
    EXPECT_EQ (allocations.count(), 0u);
}

// The gain is updated every 8 samples and the cut glides between updates, whatever the calls'
// lengths: calls of one sample and calls of uneven lengths give the same bits, for a tone that
// swells past the threshold and back while the threshold and the switch move.
TEST (UnmudProcessor, CallLengthsDoNotChangeTheSamples)
{
    const auto length = 24000;
    auto signal = testsignals::noise (length, 5u, 0.05f);
    const auto tone = testsignals::sine (48000.0, 120.0, length, 1.0f);

    // The tone's amplitude swells between 0 and 1 four times a second, crossing the threshold both
    // ways.
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] += tone[i] * (0.5f + 0.5f * std::sin (6.2831853f * 4.0f * (float) i / 48000.0f));

    const std::vector<int> callLengths[] = { { 1 }, { 512 }, { 128, 7, 300, 1, 9 }, { 13, 8, 8, 5 } };
    std::vector<std::vector<float>> outputs;

    for (const auto& lengths : callLengths)
    {
        UnmudRig rig (true);
        std::vector<float> out (signal);

        for (int start = 0, call = 0; start < length; ++call)
        {
            // Settings change at the same samples for every list: calls end there.
            const auto second = start / 4800;
            // Each call is cut off at the next multiple of 4800 (100 ms), so every call pattern
            // changes its settings at the same samples.
            const auto n = std::min (lengths[(size_t) call % lengths.size()], (second + 1) * 4800 - start);
            // The processor is off from 14400 to 19199, and the threshold cycles through -24, -18
            // and -12 dB.
            rig.set (second != 3, -24.0f + 6.0f * (float) (second % 3));

            float* channels[] = { out.data() + start };
            juce::AudioBuffer<float> view (channels, 1, n);
            rig.unmud.process (view);
            start += n;
        }

        outputs.push_back (std::move (out));
    }

    // Every pattern's output must equal the single-sample output exactly.
    for (size_t k = 1; k < outputs.size(); ++k)
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (outputs[k][(size_t) i], outputs[0][(size_t) i]) << "call lengths " << k << ", sample " << i;
}
