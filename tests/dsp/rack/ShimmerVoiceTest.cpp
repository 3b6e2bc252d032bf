#include "dsp/rack/ShimmerVoice.h"

#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;

/** The strongest component within +-30 Hz of hz: the grains of a two-head shifter put the
    octave of a steady tone up to half a grain rate off 2 f. */
double bandPeak (const float* data, int numSamples, double hz)
{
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
    if (tuning.windowMs > 0.0f)
    {
        voice.setWindowMs (tuning.windowMs);
        voice.setFilters (tuning.lowCut, tuning.highCut);
    }

    const int n = (int) sampleRate;
    auto signal = testsignals::sine (sampleRate, 200.0, n, 0.5f);
    for (auto& x : signal)
        x = voice.processSample (x);

    const auto* settled = signal.data() + n / 2;
    const auto octave = bandPeak (settled, n / 2, 400.0);
    const auto fundamental = bandPeak (settled, n / 2, 200.0);
    EXPECT_GT (octave, 0.1);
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

    const auto input = testsignals::sine (sampleRate, 300.0, 9600, 0.5f);
    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (voice.processSample (input[(size_t) i]), 0.0f);

    // The line holds the recent input, so the shifted signal is there as soon as the level is.
    voice.setLevel (1.0f);
    std::vector<float> out;
    for (int i = 4800; i < 9600; ++i)
        out.push_back (voice.processSample (input[(size_t) i]));
    EXPECT_GT (testsignals::rms (out.data(), 960), 0.05f);
}

TEST (ShimmerVoice, NonFiniteInputEntersAsSilence)
{
    ShimmerVoice voice;
    voice.prepare (sampleRate);
    voice.setLevel (1.0f);

    const auto input = testsignals::sine (sampleRate, 300.0, 4800, 0.5f);
    bool finite = true;
    for (int i = 0; i < 4800; ++i)
    {
        const auto x = i % 100 == 0 ? std::numeric_limits<float>::quiet_NaN() : input[(size_t) i];
        finite = finite && std::isfinite (voice.processSample (x));
    }
    EXPECT_TRUE (finite);
}

TEST (ShimmerVoice, RunningAndRetuningAllocateNothing)
{
    ShimmerVoice voice;
    voice.prepare (sampleRate);
    voice.setLevel (1.0f);

    ScopedAllocationCount allocations;
    voice.reset();
    voice.setWindowMs (27.04f);
    voice.setFilters (600.0f, 5000.0f);
    for (int i = 0; i < 1000; ++i)
        voice.processSample (0.1f);
    EXPECT_EQ (allocations.count(), 0u);
}
