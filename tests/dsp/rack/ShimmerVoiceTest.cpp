/*
 * Checks ShimmerVoice, an in-place octave-up voice that is prepared at a rate, given a level and
 * optionally retuned with a window length and a low and high cut. Each test calls prepare before
 * the setters and process. One parameterised test feeds a steady 200 Hz sine and asks for a strong
 * 400 Hz band over the settled half. The other tests check four things: exact zeros at level zero
 * while the line keeps filling, finite output from NaN input, no allocation while running or
 * retuning, and bit-identical output however the signal is cut into blocks.
 */
#include "dsp/rack/ShimmerVoice.h"

#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

/** The strongest component within +-30 Hz of hz: the grains of a two-head shifter put the
    octave of a steady tone up to half a grain rate off 2 f. */
double bandPeak (const float* data, int numSamples, double hz)
{
    // Scans 61 frequencies in 1 Hz steps, so for 400 Hz it tries 370 to 430 inclusive and keeps
    // the largest magnitude.
    double best = 0.0;
    for (auto f = hz - 30.0; f <= hz + 30.0; f += 1.0)
        best = std::max (best, testsignals::magnitudeAt (data, numSamples, sampleRate, f));
    return best;
}

struct Tuning
{
    std::string name;
    float windowMs, lowCut, highCut; // a window of 0 keeps the prepared tuning
};

class ShimmerVoiceOctave : public ::testing::TestWithParam<Tuning>
{
};

TEST_P (ShimmerVoiceOctave, TwoHundredHertzComesOutAsFourHundred)
{
    const auto& tuning = GetParam();
    ShimmerVoice voice;
    voice.prepare (sampleRate);
    voice.setLevel (1.0f);
    // The AsPrepared case has window 0 and so skips both setters; its cut values are never read.
    if (tuning.windowMs > 0.0f)
    {
        voice.setWindowMs (tuning.windowMs);
        voice.setFilters (tuning.lowCut, tuning.highCut);
    }

    const int n = (int) sampleRate;
    auto signal = testsignals::sine (sampleRate, 200.0, n, 0.5f);
    voice.process (signal.data(), n);

    // Only the second half second, from sample 24000, is measured, so the start-up of the line
    // does not count.
    const auto* settled = signal.data() + n / 2;
    const auto octave = bandPeak (settled, n / 2, 400.0);
    const auto fundamental = bandPeak (settled, n / 2, 200.0);
    // An absolute floor, so a voice that is merely quiet everywhere cannot pass on the ratio
    // alone.
    EXPECT_GT (octave, 0.1);
    // 20 dB means the octave's amplitude is more than ten times the fundamental's.
    EXPECT_GT (20.0 * std::log10 (octave / fundamental), 20.0);
}

INSTANTIATE_TEST_SUITE_P (Tunings, ShimmerVoiceOctave,
                          ::testing::Values (Tuning { "AsPrepared", 0.0f, 0.0f, 0.0f },
                                             Tuning { "RackLeftVoice", 26.0f, 250.0f, 3720.0f },
                                             Tuning { "RackRightVoice", 27.04f, 250.0f, 3608.4f }),
                          [] (const auto& info) { return info.param.name; });
} // namespace

TEST (ShimmerVoice, LevelZeroGivesExactZerosAndKeepsTheLineMoving)
{
    ShimmerVoice voice;
    voice.prepare (sampleRate);
    voice.setLevel (0.0f);

    auto signal = testsignals::sine (sampleRate, 300.0, 9600, 0.5f);
    voice.process (signal.data(), 4800);
    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (signal[(size_t) i], 0.0f);

    // The line holds the recent input, so the shifted signal is there as soon as the level is.
    voice.setLevel (1.0f);
    voice.process (signal.data() + 4800, 4800);
    EXPECT_GT (testsignals::rms (signal.data() + 4800, 960), 0.05f);
}

TEST (ShimmerVoice, NonFiniteInputEntersAsSilence)
{
    ShimmerVoice voice;
    voice.prepare (sampleRate);
    voice.setLevel (1.0f);

    auto signal = testsignals::sine (sampleRate, 300.0, 4800, 0.5f);
    // Every 100th sample becomes NaN, 48 samples in all.
    for (size_t i = 0; i < signal.size(); i += 100)
        signal[i] = std::numeric_limits<float>::quiet_NaN();
    voice.process (signal.data(), 4800);
    EXPECT_TRUE (testsignals::allFinite (signal.data(), 4800));
}

TEST (ShimmerVoice, RunningAndRetuningAllocateNothing)
{
    ShimmerVoice voice;
    voice.prepare (sampleRate);
    voice.setLevel (1.0f);

    std::vector<float> block (1000, 0.1f);
    // The counter is made after prepare, so only reset, the setters and process are counted.
    ScopedAllocationCount allocations;
    voice.reset();
    voice.setWindowMs (27.04f);
    voice.setFilters (600.0f, 5000.0f);
    voice.process (block.data(), 1000);
    EXPECT_EQ (allocations.count(), 0u);
}

// The voice keeps its state between calls, so a signal in blocks of any length comes out the
// same, with the level and the tuning changing at block edges.
TEST (ShimmerVoice, BlocksOfAnyLengthGiveTheSameSamples)
{
    ShimmerVoice whole, split;
    for (auto* voice : { &whole, &split })
    {
        voice->prepare (sampleRate);
        voice->setLevel (1.0f);
    }

    const int n = 24000;
    auto expected = testsignals::noise (n, 5u, 0.5f);
    auto actual = expected;
    std::mt19937 random (3);
    std::uniform_int_distribution<int> length (1, 300);
    // Stretches of up to 4000 samples, six in all; both voices get the same settings at the start
    // of each stretch.
    for (int start = 0, stretch = 0; start < n; ++stretch)
    {
        const auto end = std::min (n, start + 4000);
        for (auto* voice : { &whole, &split })
        {
            // The level is 0 on stretches 1 and 4, so muted stretches fall between unmuted ones.
            voice->setLevel (stretch % 3 == 1 ? 0.0f : 1.0f);
            voice->setWindowMs (stretch % 2 == 0 ? 26.0f : 40.0f);
            voice->setFilters (200.0f + 50.0f * (float) stretch, 4000.0f);
        }
        whole.process (expected.data() + start, end - start);
        for (int i = start; i < end;)
        {
            // Block lengths are drawn from 1 to 300 and clipped at the stretch end, so settings
            // still change only at block edges.
            const auto count = std::min (end - i, length (random));
            split.process (actual.data() + i, count);
            i += count;
        }
        start = end;
    }

    for (int i = 0; i < n; ++i)
        ASSERT_EQ (std::memcmp (&actual[(size_t) i], &expected[(size_t) i], sizeof (float)), 0) << "sample " << i;
}
