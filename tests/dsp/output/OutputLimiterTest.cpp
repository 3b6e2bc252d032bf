#include "dsp/output/OutputLimiter.h"
#include "dsp/shared/ScopedFlushDenormals.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace
{
juce::AudioBuffer<float> limit (OutputLimiter& limiter, const std::vector<float>& signal)
{
    juce::AudioBuffer<float> buffer (2, (int) signal.size());
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, signal.data(), (int) signal.size());
    limiter.limit (buffer, 2, buffer.getNumSamples());
    return buffer;
}
} // namespace

TEST (OutputLimiter, FullScaleSineNeverExceedsTheClipLevel)
{
    OutputLimiter limiter;
    limiter.prepare (48000.0, 2, 512, true);
    const auto out = limit (limiter, testsignals::sine (48000.0, 997.0, 48000, 1.0f));

    EXPECT_LE (out.getMagnitude (0, out.getNumSamples()), OutputLimiter::clipLevel());
    EXPECT_NEAR (OutputLimiter::clipLevel(), 0.996552f, 1.0e-6f);
    EXPECT_NEAR (OutputLimiter::ceiling(), 0.998849f, 1.0e-6f);
}

TEST (OutputLimiter, SpikeIsHeldThenGainRecovers)
{
    OutputLimiter limiter;
    limiter.prepare (48000.0, 2, 512, true);
    std::vector<float> signal (4800, 0.5f);
    signal[0] = 2.0f;
    const auto out = limit (limiter, signal);

    EXPECT_FLOAT_EQ (out.getSample (0, 0), OutputLimiter::clipLevel());
    EXPECT_LT (out.getSample (0, 1), 0.3f); // the gain of the spike still holds
    // 50 ms time constant: after 100 ms (4800 samples) the gain is within e^-2 of unity.
    EXPECT_NEAR (out.getSample (0, 4799), 0.5f, 0.5f * 0.5f * 0.14f);
}

TEST (OutputLimiter, NonFiniteInputGivesFiniteOutput)
{
    OutputLimiter limiter;
    limiter.prepare (48000.0, 2, 512, true);
    std::vector<float> signal (64, 0.25f);
    signal[3] = std::numeric_limits<float>::quiet_NaN();
    signal[10] = std::numeric_limits<float>::infinity();
    signal[11] = -std::numeric_limits<float>::infinity();

    const auto out = limit (limiter, signal);
    EXPECT_TRUE (testsignals::allFinite (out));
    EXPECT_EQ (out.getSample (0, 3), 0.0f);
    EXPECT_EQ (out.getSample (1, 10), 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 63), 0.25f); // the gain state was not poisoned
}

TEST (OutputLimiter, SilenceStaysSilent)
{
    OutputLimiter limiter;
    limiter.prepare (44100.0, 1, 512, true);
    const auto out = limit (limiter, std::vector<float> (1024, 0.0f));
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
}

// Switched in during a loud passage it holds the ceiling from the first sample; switched out, the
// unlimited signal fades back in over 23 ms.
TEST (OutputLimiter, HoldsFromTheFirstSampleSwitchedInAndFadesOutOver23Milliseconds)
{
    OutputLimiter limiter;
    limiter.prepare (48000.0, 2, 2048, false);
    const auto loud = testsignals::sine (48000.0, 100.0, 2048, 1.5f);

    juce::AudioBuffer<float> buffer (2, 2048);
    const auto play = [&] (bool enabled) {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, loud.data(), 2048);
        limiter.process (buffer, 2, 2048, enabled);
    };

    play (true);
    EXPECT_LE (buffer.getMagnitude (0, 2048), OutputLimiter::clipLevel());

    play (false);
    const auto rampSamples = (int) std::floor (48000.0 * 0.023);
    EXPECT_LE (std::abs (buffer.getSample (0, 0)), OutputLimiter::clipLevel() + 1.0e-3f);
    EXPECT_GT (buffer.getMagnitude (0, rampSamples, 2048 - rampSamples), 1.4f); // dry once the fade is over
}

TEST (OutputLimiter, SwitchedOutPassesAudioUntouched)
{
    OutputLimiter limiter;
    limiter.prepare (48000.0, 2, 512, false);
    const auto loud = testsignals::sine (48000.0, 100.0, 512, 1.5f);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, loud.data(), 512);
    limiter.process (buffer, 2, 512, false);
    EXPECT_EQ (buffer.getSample (1, 100), loud[100]);
}

struct BatchCase
{
    const char* name;
    bool flushDenormals;
};

class OutputLimiterBatches : public ::testing::TestWithParam<BatchCase>
{
};

// The limiter works out its needs and outputs eight samples at a time, and passes batches
// through while its gain rests: every sample must be the one a plain sample-by-sample
// limiter gives, for calls of every length from 1 to 512 and uneven mixes of them, over loud
// noise with spikes, non-finite samples, signed zeros and denormals, and over quiet stretches
// long enough for the gain to come to rest (with the processor's denormal mode too).
TEST_P (OutputLimiterBatches, GiveTheSamplesOfASampleBySampleLimiter)
{
    constexpr auto rate = 48000.0;
    const auto c = OutputLimiter::ceiling(), k = OutputLimiter::clipLevel();
    const auto r = (float) std::exp (-1.0 / (rate * 0.05));
    std::optional<ScopedFlushDenormals> flush;
    if (GetParam().flushDenormals)
        flush.emplace();

    auto signal = testsignals::noise (20000, 11u, 1.6f);
    const auto quiet = testsignals::sine (rate, 220.0, 80000, 0.5f);
    signal.insert (signal.end(), quiet.begin(), quiet.end());
    signal[60000] = 3.0f; // one spike in the quiet part

    const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -0.0f, 0.0f, 1.0e-40f, -1.0e-40f, 40.0f, c, -c, std::nextafter (c, 2.0f), k };
    for (size_t i = 0; i < 20000; i += 37)
        signal[i] = specials[(i / 37) % std::size (specials)];
    for (size_t i = 20001; i < signal.size(); i += 101)
        signal[i] = specials[3 + (i / 101) % 4]; // signed zeros and denormals, which ask for no gain

    std::vector<float> expected (signal);
    auto g = 1.0f;
    for (auto& x : expected)
    {
        const auto sample = std::isfinite (x) ? x : 0.0f;
        const auto need = std::abs (sample) > c ? c / std::abs (sample) : 1.0f;
        g = need < g ? need : (1.0f - r) * need + r * g;
        x = juce::jlimit (-k, k, sample * g);
    }
    ASSERT_EQ ((1.0f - r) + r * g, g) << "the gain should have come to rest by the end";

    const std::vector<int> callLengths[] = { { 1 }, { 8 }, { 512 }, { 3, 17, 64, 9, 511, 1, 128, 40 } };

    for (const auto& lengths : callLengths)
    {
        OutputLimiter limiter;
        limiter.prepare (rate, 1, 512, true);
        auto out = signal;

        for (int start = 0, call = 0; start < (int) out.size(); ++call)
        {
            const auto n = std::min (lengths[(size_t) call % lengths.size()], (int) out.size() - start);
            float* channels[] = { out.data() + start };
            juce::AudioBuffer<float> view (channels, 1, n);
            limiter.process (view, 1, n, true);
            start += n;
        }

        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (std::memcmp (&out[i], &expected[i], sizeof (float)), 0) << "call lengths starting " << lengths[0] << ", sample " << i << ": " << out[i] << " != " << expected[i];
    }
}

INSTANTIATE_TEST_SUITE_P (Modes,
                          OutputLimiterBatches,
                          ::testing::Values (BatchCase { "DenormalsKept", false }, BatchCase { "DenormalsFlushed", true }),
                          [] (const auto& info) { return std::string (info.param.name); });
