#include "dsp/reverb/CombAllpassReverb.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
struct ReverbCase
{
    double sampleRate;
    bool stereo;
    int longestBlock;
};

std::string caseName (const ::testing::TestParamInfo<ReverbCase>& info)
{
    const auto& c = info.param;
    return std::to_string ((int) c.sampleRate) + (c.stereo ? "Stereo" : "Mono") + "BlocksUpTo" + std::to_string (c.longestBlock);
}

std::vector<ReverbCase> cases()
{
    std::vector<ReverbCase> all;
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto stereo : { false, true })
            for (const auto longest : { 9, 512 })
                all.push_back ({ rate, stereo, longest });
    return all;
}

juce::Reverb::Parameters parameters (float roomSize, float damping, float wet, float dry, float width, float freeze)
{
    juce::Reverb::Parameters p;
    p.roomSize = roomSize;
    p.damping = damping;
    p.wetLevel = wet;
    p.dryLevel = dry;
    p.width = width;
    p.freezeMode = freeze;
    return p;
}

/** Noise with silent stretches, so tails decay towards the flush steps' range. */
std::vector<float> gatedNoise (int numSamples, unsigned seed, int period)
{
    auto x = testsignals::noise (numSamples, seed, 0.8f);
    for (int i = 0; i < numSamples; ++i)
        if ((i / period) % 3 == 2)
            x[(size_t) i] = 0.0f;
    return x;
}
} // namespace

class CombAllpassReverbMatchesJuce : public ::testing::TestWithParam<ReverbCase>
{
};

// The reference runs each stretch between two events in one call; the reverb under test takes it
// in blocks of random lengths. Events switch parameters (often mid-glide) or reset both.
TEST_P (CombAllpassReverbMatchesJuce, SampleForSample)
{
    const auto& c = GetParam();
    const auto n = (int) (1.2 * c.sampleRate);
    const std::vector<juce::Reverb::Parameters> settings {
        parameters (0.3f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f),   parameters (0.8f, 0.44f, 1.0f, 0.4f, 1.0f, 0.0f),
        parameters (1.0f, 0.0f, 0.5f, 0.7f, 0.3f, 0.0f),   parameters (0.05f, 1.0f, 0.2f, 1.0f, 0.0f, 0.0f),
        parameters (0.6f, 0.2f, 0.9f, 0.1f, 0.8f, 1.0f),
    };

    juce::Reverb reference;
    reference.setSampleRate (c.sampleRate);
    CombAllpassReverb reverb;
    reverb.setSampleRate (c.sampleRate);

    std::vector<std::vector<float>> expected, actual;
    for (int ch = 0; ch < (c.stereo ? 2 : 1); ++ch)
        expected.push_back (gatedNoise (n, 7u + (unsigned) ch, (int) (0.05 * c.sampleRate)));
    actual = expected;

    std::mt19937 random (11);
    std::uniform_int_distribution<int> blockLength (1, c.longestBlock);
    const auto longGap = (int) (0.1 * c.sampleRate), shortGap = (int) (0.003 * c.sampleRate);
    auto event = 0;
    for (int start = 0; start < n; ++event)
    {
        const auto end = std::min (n, start + (event % 2 == 0 ? longGap : shortGap));
        if (event == 9)
        {
            reference.reset();
            reverb.reset();
        }
        else
        {
            const auto& p = settings[(size_t) event % settings.size()];
            reference.setParameters (p);
            reverb.setParameters (p);
        }

        if (c.stereo)
            reference.processStereo (expected[0].data() + start, expected[1].data() + start, end - start);
        else
            reference.processMono (expected[0].data() + start, end - start);

        for (int i = start; i < end;)
        {
            const auto length = std::min (end - i, blockLength (random));
            if (c.stereo)
                reverb.processStereo (actual[0].data() + i, actual[1].data() + i, length);
            else
                reverb.processMono (actual[0].data() + i, length);
            i += length;
        }
        start = end;
    }

    for (size_t ch = 0; ch < expected.size(); ++ch)
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (std::memcmp (&actual[ch][(size_t) i], &expected[ch][(size_t) i], sizeof (float)), 0)
                << "channel " << ch << ", sample " << i << ": " << actual[ch][(size_t) i] << " vs " << expected[ch][(size_t) i];
}

INSTANTIATE_TEST_SUITE_P (Table, CombAllpassReverbMatchesJuce, ::testing::ValuesIn (cases()), caseName);

namespace
{
struct SilenceCase
{
    const char* name;
    float roomSize;
    float damping;
    float dryLevel;
    bool stereo;
};

void PrintTo (const SilenceCase& c, std::ostream* os)
{
    *os << c.name;
}

const SilenceCase silenceCases[] = {
    { "SmallRoomMono", 0.15f, 0.5f, 0.0f, false },
    { "HalfRoomMono", 0.5f, 0.5f, 0.0f, false },
    { "HalfRoomStereo", 0.5f, 0.0f, 0.0f, true },
    { "LargeRoomStereoWithDry", 0.8f, 0.44f, 0.4f, true },
    { "LargeRoomMonoUndamped", 0.8f, 0.0f, 0.0f, false },
};

class CombAllpassReverbFedSilence : public ::testing::TestWithParam<SilenceCase>
{
};
} // namespace

// The flush steps' rounding keeps a few steps circling in juce::Reverb's lines for ever; this one
// clears them once its tail has fallen that far, and plays the same samples until then.
TEST_P (CombAllpassReverbFedSilence, FallsToExactSilenceAndSoundsTheSameBefore)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const auto n = (int) (20.0 * rate), played = (int) (0.5 * rate), lastTwoSeconds = n - (int) (2.0 * rate);
    const auto p = parameters (c.roomSize, c.damping, 1.0f, c.dryLevel, 1.0f, 0.0f);

    juce::Reverb reference;
    CombAllpassReverb reverb;
    reference.setSampleRate (rate);
    reverb.setSampleRate (rate);
    reference.setParameters (p);
    reverb.setParameters (p);

    std::vector<std::vector<float>> expected;
    for (int ch = 0; ch < (c.stereo ? 2 : 1); ++ch)
    {
        auto x = testsignals::noise (played, 3u + (unsigned) ch, 0.5f);
        x.resize ((size_t) n, 0.0f);
        expected.push_back (x);
    }
    auto actual = expected;

    for (int start = 0; start < n; start += block)
    {
        const auto length = std::min (block, n - start);
        if (c.stereo)
        {
            reference.processStereo (expected[0].data() + start, expected[1].data() + start, length);
            reverb.processStereo (actual[0].data() + start, actual[1].data() + start, length);
        }
        else
        {
            reference.processMono (expected[0].data() + start, length);
            reverb.processMono (actual[0].data() + start, length);
        }
    }

    for (size_t ch = 0; ch < expected.size(); ++ch)
    {
        SCOPED_TRACE ("channel " + std::to_string (ch));
        const auto& heard = actual[ch];
        const auto& circling = expected[ch];

        // The reference still rings in its last seconds, this one is silent.
        EXPECT_GT (testsignals::peak (circling.data() + lastTwoSeconds, n - lastTwoSeconds), 0.0f);
        EXPECT_EQ (testsignals::peak (heard.data() + lastTwoSeconds, n - lastTwoSeconds), 0.0f);

        // The same samples while anything can be heard, and never more apart than the rounding.
        const auto firstDifference = std::mismatch (heard.begin(), heard.end(), circling.begin()).first - heard.begin();
        EXPECT_GT (firstDifference, played);
        EXPECT_LT (testsignals::peak (circling.data() + firstDifference, n - (int) firstDifference), 1.0e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, CombAllpassReverbFedSilence, ::testing::ValuesIn (silenceCases), [] (const auto& info) { return std::string (info.param.name); });

// The quiet time is counted against the settle length of the room as it is: a smaller room
// starts the count again rather than clearing a tail that is still heard.
TEST (CombAllpassReverb, ShrinkingTheRoomKeepsTheTailStillHeard)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const auto n = (int) (3.5 * rate), played = (int) (0.5 * rate), change = (int) (3.0 * rate) / block * block;

    juce::Reverb reference;
    CombAllpassReverb reverb;
    reference.setSampleRate (rate);
    reverb.setSampleRate (rate);
    reference.setParameters (parameters (0.8f, 0.44f, 1.0f, 0.0f, 1.0f, 0.0f));
    reverb.setParameters (parameters (0.8f, 0.44f, 1.0f, 0.0f, 1.0f, 0.0f));

    auto expected = testsignals::noise (played, 9u, 0.5f);
    expected.resize ((size_t) n, 0.0f);
    auto actual = expected;

    for (int start = 0; start < n; start += block)
    {
        if (start == change)
        {
            reference.setParameters (parameters (0.15f, 0.44f, 1.0f, 0.0f, 1.0f, 0.0f));
            reverb.setParameters (parameters (0.15f, 0.44f, 1.0f, 0.0f, 1.0f, 0.0f));
        }

        reference.processMono (expected.data() + start, std::min (block, n - start));
        reverb.processMono (actual.data() + start, std::min (block, n - start));
    }

    // Some 60 dB down 2.5 s after the input stopped, and falling for a while yet.
    const auto window = (int) (0.1 * rate);
    ASSERT_GT (testsignals::peak (expected.data() + change, window), 1.0e-4f);
    EXPECT_TRUE (std::equal (actual.begin() + change, actual.begin() + change + window, expected.begin() + change));
}

// Restarted, a reverb that played with other parameters sounds as a new one set to the same
// rate: the parameters glide in from the defaults again.
TEST (CombAllpassReverb, RestartSoundsAsANewReverb)
{
    constexpr double rate = 48000.0;
    constexpr int n = 24000;
    const auto room = parameters (0.3f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f);

    CombAllpassReverb fresh;
    fresh.setSampleRate (rate);
    fresh.setParameters (room);
    auto expected = testsignals::noise (n, 5u, 0.5f);
    fresh.processStereo (expected.data(), expected.data() + n / 2, n / 2);

    CombAllpassReverb played;
    played.setSampleRate (rate);
    played.setParameters (parameters (0.9f, 0.1f, 0.5f, 0.5f, 0.3f, 0.0f));
    auto before = testsignals::noise (n + 37, 6u, 0.5f);
    played.processMono (before.data(), n + 37);

    played.restart();
    played.setParameters (room);
    auto actual = testsignals::noise (n, 5u, 0.5f);
    played.processStereo (actual.data(), actual.data() + n / 2, n / 2);

    EXPECT_TRUE (actual == expected);
}

namespace
{
struct RestartCase
{
    const char* name;
    double rate;
    std::vector<int> playedBefore; // samples played before each restart, in turn
    bool stereoBefore, stereoAfter;
    int callLength;
};

class CombAllpassReverbRestart : public ::testing::TestWithParam<RestartCase>
{
};
} // namespace

// A restart clears each line just ahead of its reads instead of at once, so a restarted reverb
// must sound as a new one bit for bit: after a play shorter or longer than the lines, ending
// mid-tile, two restarts closer than a line, mono lines left behind and then played in
// stereo, calls of one sample or of many lines' length, at a high rate.
TEST_P (CombAllpassReverbRestart, SoundsAsANewReverb)
{
    const auto& c = GetParam();
    const auto room = parameters (0.8f, 0.3f, 1.0f, 0.5f, 1.0f, 0.0f);
    CombAllpassReverb fresh, played;

    for (auto* reverb : { &fresh, &played })
    {
        reverb->setSampleRate (c.rate);
        reverb->setParameters (room);
        reverb->snapParameters();
    }

    for (size_t i = 0; i < c.playedBefore.size(); ++i)
    {
        const auto n = c.playedBefore[i];
        auto before = testsignals::noise (2 * n, 6u + (unsigned) i, 0.5f);

        if (c.stereoBefore)
            played.processStereo (before.data(), before.data() + n, n);
        else
            played.processMono (before.data(), n);

        played.restart();
        played.setParameters (room);
        played.snapParameters();
    }

    const auto n = (int) (0.2 * c.rate);
    const auto input = testsignals::noise (2 * n, 5u, 0.5f);
    auto expected = input, actual = input;

    for (int at = 0; at < n; at += c.callLength)
    {
        const auto count = std::min (c.callLength, n - at);

        if (c.stereoAfter)
        {
            fresh.processStereo (expected.data() + at, expected.data() + n + at, count);
            played.processStereo (actual.data() + at, actual.data() + n + at, count);
        }
        else
        {
            fresh.processMono (expected.data() + at, count);
            played.processMono (actual.data() + at, count);
        }
    }

    EXPECT_TRUE (actual == expected);
}

INSTANTIATE_TEST_SUITE_P (Table,
                          CombAllpassReverbRestart,
                          ::testing::Values (RestartCase { "ShortPlayMidTile", 48000.0, { 300 + 3 }, false, false, 64 },
                                             RestartCase { "LongPlay", 48000.0, { 48000 + 5 }, true, true, 64 },
                                             RestartCase { "TwoCloserThanALine", 48000.0, { 20000, 700 }, false, false, 32 },
                                             RestartCase { "MonoThenStereo", 48000.0, { 20000 + 1 }, false, true, 13 },
                                             RestartCase { "SampleBySample", 48000.0, { 9000 + 7 }, true, true, 1 },
                                             RestartCase { "CallsLongerThanTheLines", 48000.0, { 9000 + 7 }, true, false, 4096 },
                                             RestartCase { "LongPlayAt384k", 384000.0, { 400000 + 5 }, false, false, 64 }),
                          [] (const auto& info) { return std::string (info.param.name); });
