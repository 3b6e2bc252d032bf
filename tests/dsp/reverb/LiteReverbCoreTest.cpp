/*
 * Checks LiteReverbCore and the free onePoleCoefficient. The core holds a LiteReverbSettings,
 * processes stereo or mono buffers in place, and glides its internal ramps towards targets taken
 * from the settings. The order of calls matters. Settings given before prepare start at their
 * targets, while settings given after prepare, or after restart, glide in from where a new core
 * stands. The tests cover coefficient limits, measured decay times, feedback limits, exact silence
 * after clear, dry identity, bounds under random settings, NaN containment, layout-seed steps,
 * empty blocks, allocation, restart and settling, ramp reuse between mono and stereo blocks, and
 * independence from the block size.
 */
#include "dsp/reverb/LiteReverbCore.h"
#include "dsp/shared/NormalisedMapping.h"

#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

/** A core prepared with the given settings in place, so no ramp glides at the start. */
std::unique_ptr<LiteReverbCore> makeCore (const LiteReverbSettings& settings)
{
    auto core = std::make_unique<LiteReverbCore>();
    core->setSettings (settings);
    // The preparedAgain case of the restart test uses this core as its reference, so the order
    // here defines what a core started in place sounds like.
    core->prepare (sampleRate);
    return core;
}


LiteReverbSettings withDecay (float decay)
{
    LiteReverbSettings settings;
    settings.decay = decay;
    // No predelay, so the rendered length holds tail from the first sample; the other fields stay
    // at their defaults.
    settings.predelayMs = 0.0f;
    return settings;
}

/** Impulse response of a core with these settings, mono or stereo. */
std::vector<std::vector<float>> impulseResponse (const LiteReverbSettings& settings, bool stereo, double rate, double seconds)
{
    auto core = std::make_unique<LiteReverbCore>();
    core->setSettings (settings);
    core->prepare (rate);

    const auto n = (int) (seconds * rate);
    // Each channel starts as the same impulse of n samples, so in stereo both inputs are struck
    // together.
    std::vector<std::vector<float>> channels (stereo ? 2 : 1, testsignals::impulse (n));
    if (stereo)
        core->processStereo (channels[0].data(), channels[1].data(), n);
    else
        core->processMono (channels[0].data(), n);
    return channels;
}

/** A core's stereo output for two channels of noise (seeds: seed, seed + 1). */
std::pair<std::vector<float>, std::vector<float>> noiseThrough (LiteReverbCore& core, int n, unsigned seed)
{
    // Right gets seed + 1, so the two channels are different noise.
    auto left = testsignals::noise (n, seed), right = testsignals::noise (n, seed + 1);
    core.processStereo (left.data(), right.data(), n);
    return { left, right };
}
} // namespace

//==============================================================================
struct OnePoleCase
{
    std::string name;
    float cutoffHz, sampleRate, expected;
};

class OnePoleCoefficient : public ::testing::TestWithParam<OnePoleCase>
{
};

TEST_P (OnePoleCoefficient, MatchesTheExponentialDesignWithinItsLimits)
{
    const auto& c = GetParam();
    // The expected values follow 1 − exp(−2π f / rate): for 1 kHz at 48 kHz that is 1 −
    // exp(−0.1309) ≈ 0.12269.
    EXPECT_NEAR (onePoleCoefficient (c.cutoffHz, c.sampleRate), c.expected, 1.0e-6f);
}

// 10 Hz gives the same value as 20 Hz, so the cutoff is clamped up to 20 Hz. The results are held
// between 0.001 and 0.999: 20 Hz at 1e9 Hz would give about 1.3e-7 and is floored, while 30 kHz at
// 1 kHz or a zero rate would round to 1 and is capped.
INSTANTIATE_TEST_SUITE_P (Table, OnePoleCoefficient,
                          ::testing::Values (OnePoleCase { "OneKilohertz", 1000.0f, 48000.0f, 0.12269423f },
                                             OnePoleCase { "CutoffBelowTwentyIsTwenty", 10.0f, 48000.0f, 0.0026145908f },
                                             OnePoleCase { "Twenty", 20.0f, 48000.0f, 0.0026145908f },
                                             OnePoleCase { "CutoffAboveTwentyKilohertzIsCapped", 30000.0f, 1000.0f, 0.999f },
                                             OnePoleCase { "ZeroSampleRateWorksAsOneHertz", 100.0f, 0.0f, 0.999f },
                                             OnePoleCase { "TinyCoefficientIsFloored", 20.0f, 1.0e9f, 0.001f }),
                          [] (const auto& info) { return info.param.name; });

//==============================================================================
struct DecayCase
{
    std::string name;
    float decay;
    bool stereo;
    double sampleRate;
};

// Lets gtest print the case by its name instead of as raw bytes.
void PrintTo (const DecayCase& c, std::ostream* os)
{
    *os << c.name;
}

class LiteReverbCoreDecay : public ::testing::TestWithParam<DecayCase>
{
};

TEST_P (LiteReverbCoreDecay, MeasuredReverbTimeIsTheAskedTimeWithinThirtyPercent)
{
    const auto& c = GetParam();
    const LiteReverbSettings defaults;
    // The asked time comes from the same mapping and default limits that the decay setting is read
    // through.
    const auto asked = (double) mapNormalisedWithMidpoint (c.decay, defaults.decayMinSeconds, defaults.decayMidSeconds, defaults.decayMaxSeconds);

    // Long enough for the decay curve to be exact down to -25 dB, even 30 % too long.
    const auto rt60 = testsignals::reverbTimeT20 (impulseResponse (withDecay (c.decay), c.stereo, c.sampleRate, 0.5 + 0.8 * asked), c.sampleRate);
    EXPECT_GT (rt60, 0.7 * asked);
    EXPECT_LT (rt60, 1.3 * asked);
}

// Three decay settings, each mono and stereo at 44.1 and 48 kHz: twelve cases.
INSTANTIATE_TEST_SUITE_P (Table, LiteReverbCoreDecay,
                          ::testing::Values (DecayCase { "ShortestStereo48k", 0.0f, true, 48000.0 },
                                             DecayCase { "ShortestMono48k", 0.0f, false, 48000.0 },
                                             DecayCase { "ShortestStereo44k1", 0.0f, true, 44100.0 },
                                             DecayCase { "ShortestMono44k1", 0.0f, false, 44100.0 },
                                             DecayCase { "HalfStereo48k", 0.5f, true, 48000.0 },
                                             DecayCase { "HalfMono48k", 0.5f, false, 48000.0 },
                                             DecayCase { "HalfStereo44k1", 0.5f, true, 44100.0 },
                                             DecayCase { "HalfMono44k1", 0.5f, false, 44100.0 },
                                             DecayCase { "FullStereo48k", 1.0f, true, 48000.0 },
                                             DecayCase { "FullMono48k", 1.0f, false, 48000.0 },
                                             DecayCase { "FullStereo44k1", 1.0f, true, 44100.0 },
                                             DecayCase { "FullMono44k1", 1.0f, false, 44100.0 }),
                          [] (const auto& info) { return info.param.name; });

TEST (LiteReverbCore, FeedbackLimitsStillShapeTheDecay)
{
    auto rt60 = [] (const LiteReverbSettings& settings, double seconds) {
        return testsignals::reverbTimeT20 (impulseResponse (settings, true, sampleRate, seconds), sampleRate);
    };

    // At decay 0.5 (3 s) the bass band is asked to ring longer than the rest; a low ceiling
    // trims that overhang but never the 3 s themselves.
    auto half = withDecay (0.5f);
    const auto withOverhang = rt60 (half, 3.0);
    // The ceiling must shorten the measured time by at least 5 % while keeping it above 70 % of
    // the 3 s asked for.
    half.feedbackCeiling = 0.2f;
    const auto trimmed = rt60 (half, 3.0);
    EXPECT_LT (trimmed, 0.95 * withOverhang);
    EXPECT_GT (trimmed, 0.7 * 3.0);

    // A floor of 0.5 per pass around the loop holds the shortest decay near 2 s.
    auto floored = withDecay (0.0f);
    floored.feedbackFloor = 0.5f;
    // 1.4 s is 70 % of 2 s, the same tolerance as in the decay table.
    EXPECT_GT (rt60 (floored, 2.0), 1.4);
}

TEST (LiteReverbCore, SilenceAfterClearStaysExactlyZero)
{
    auto core = makeCore ({});
    const int n = 48000;
    auto left = testsignals::noise (n, 1), right = testsignals::noise (n, 2), mono = testsignals::noise (n, 3);
    core->processStereo (left.data(), right.data(), n);
    core->processMono (mono.data(), n);
    // Both paths have run before clear, so whatever state either of them fills must be emptied by
    // it.
    core->clear();

    std::vector<float> l ((size_t) n, 0.0f), r ((size_t) n, 0.0f), m ((size_t) n, 0.0f);
    core->processStereo (l.data(), r.data(), n);
    core->processMono (m.data(), n);

    // Exact zeros: no residue or denormal may circulate after clear.
    EXPECT_EQ (testsignals::peak (l.data(), n), 0.0f);
    EXPECT_EQ (testsignals::peak (r.data(), n), 0.0f);
    EXPECT_EQ (testsignals::peak (m.data(), n), 0.0f);
}

TEST (LiteReverbCore, WetZeroDryOneIsAnIdentityWhileTheNetworkRuns)
{
    LiteReverbSettings settings;
    settings.wet = 0.0f;
    settings.dry = 1.0f;
    // Built with the settings in place, so the gains are exactly 0 and 1 from the first sample and
    // EXPECT_EQ can ask for identity.
    auto core = makeCore (settings);

    const int n = 24000;
    const auto inL = testsignals::noise (n, 4), inR = testsignals::noise (n, 5);
    auto left = inL, right = inR;
    core->processStereo (left.data(), right.data(), n);
    EXPECT_EQ (left, inL);
    EXPECT_EQ (right, inR);

    auto mono = inL;
    core->processMono (mono.data(), n);
    EXPECT_EQ (mono, inL);

    // The lines were filled all along: turning the wet part up gives a tail at once.
    settings.wet = 1.0f;
    settings.dry = 0.0f;
    // The wet gain now glides up from 0, and the first 4800 samples (100 ms) must already carry a
    // tail.
    core->setSettings (settings);
    std::vector<float> l ((size_t) n, 0.0f), r ((size_t) n, 0.0f);
    core->processStereo (l.data(), r.data(), n);
    EXPECT_GT (testsignals::rms (l.data(), 4800), 1.0e-3f);
}

TEST (LiteReverbCore, RandomSettingsEveryBlockWithFullScaleNoiseStayFiniteAndBounded)
{
    // Each field drawn from the range the core reads it in.
    static const std::pair<float, float> ranges[] {
        { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 250 }, { 0, 2 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 },
        { 0, 1 }, { 0.25f, 4 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0.05f, 4 }, { 0.06f, 9.5f }, { 0.07f, 10 },
        { 0, 0.95f }, { 0.02f, 0.85f }, { 0.22f, 0.995f }, { 0.05f, 30 }, { -0.95f, 0.95f }, { 0.05f, 30 }, { -0.95f, 0.95f }, { 0.05f, 30 }, { -0.95f, 0.95f }, { 20, 500 },
        { 1, 350 }, { 1, 350 }, { 1, 350 }, { 1, 350 }, { 0.5f, 180 }, { -0.95f, 0.95f }, { 0.5f, 220 }, { -0.95f, 0.95f }, { 0.5f, 260 }, { -0.95f, 0.95f },
        { 0, 4 }, { 0, 2.82f }, { 0, 1.78f }, { 0.1f, 24 }, { -0.95f, 0.95f }, { 0.1f, 12 }, { -0.9f, 0.9f }, { 0.1f, 20 }, { -0.9f, 0.9f }, { 0.1f, 40 },
        { 0.1f, 40 }, { 0.1f, 40 }, { 0.1f, 40 }, { 0.1f, 40 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 },
        { -1, 1 }, { 0.5f, 220 }, { 0.5f, 220 }, { 0, 0.9f }, { 0, 0.9f }, { -1, 1 }, { 0, 1 }, { -1, 1 }, { 0, 1 }, { 0, 1 },
        { 0, 1 }, { 0.5f, 2 }, { 0, 1 }, { 0, 1 }, { 0.4f, 20 }, { 0, 1 }, { 60, 480 }, { 0, 1 }
    };
    // The test depends on LiteReverbSettings being 78 consecutive floats in the table's order;
    // this assert checks only the table's length.
    static_assert (sizeof (ranges) / sizeof (ranges[0]) == 78, "one range per settings field");

    auto core = makeCore ({});
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const int blockSize = 256;
    const auto inputL = testsignals::noise (blockSize * 64, 8), inputR = testsignals::noise (blockSize * 64, 9);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    float largest = 0.0f;
    bool finite = true;

    // 30 s at 256 samples a block is 5625 blocks, each with fresh random settings.
    for (int block = 0; block < (int) (30.0 * sampleRate) / blockSize; ++block)
    {
        LiteReverbSettings settings;
        auto* fields = reinterpret_cast<float*> (&settings);
        for (size_t f = 0; f < 78; ++f)
            fields[f] = ranges[f].first + (ranges[f].second - ranges[f].first) * unit (rng);
        // Dry gain is forced to 0, so the bound below applies to the wet output alone.
        settings.dry = 0.0f;
        core->setSettings (settings);

        // The input cycles through 64 blocks of prepared noise rather than making new noise per
        // block.
        const auto offset = (size_t) (block % 64) * blockSize;
        std::copy_n (inputL.begin() + (long) offset, blockSize, left.begin());
        std::copy_n (inputR.begin() + (long) offset, blockSize, right.begin());
        // Stereo and mono blocks alternate, so the settings change while the core switches paths.
        if (block % 2 == 0)
            core->processStereo (left.data(), right.data(), blockSize);
        else
            core->processMono (left.data(), blockSize);

        finite = finite && testsignals::allFinite (left.data(), blockSize) && testsignals::allFinite (right.data(), blockSize);
        largest = std::max ({ largest, testsignals::peak (left.data(), blockSize), testsignals::peak (right.data(), blockSize) });
    }

    EXPECT_TRUE (finite);
    EXPECT_LE (largest, 1.0f); // dry gain 0: tanh bounds the wet output
}

TEST (LiteReverbCore, NonFiniteInputReachesOnlyTheDryPath)
{
    auto core = makeCore ({});
    const int n = 4800;
    auto left = testsignals::noise (n, 10), right = testsignals::noise (n, 11);
    left[100] = std::numeric_limits<float>::quiet_NaN();
    right[200] = std::numeric_limits<float>::infinity();
    core->processStereo (left.data(), right.data(), n);

    // The NaN is left at its own sample, and the later checks require it to have gone nowhere
    // else.
    EXPECT_TRUE (std::isnan (left[100])); // the dry term multiplies the raw input, even at gain 0
    // The two poisoned samples are zeroed; every other sample must be finite, so neither the NaN
    // nor the infinity entered the network.
    left[100] = right[200] = 0.0f;
    EXPECT_TRUE (testsignals::allFinite (left.data(), n));
    EXPECT_TRUE (testsignals::allFinite (right.data(), n));
    // The tail in the second half shows the network was not muted to stay finite.
    EXPECT_GT (testsignals::rms (left.data() + n / 2, n / 2), 1.0e-3f);
}

TEST (LiteReverbCore, LayoutSeedsOnTheSameStepGiveTheSameRoom)
{
    auto render = [] (float seed) {
        LiteReverbSettings settings;
        settings.layoutSeed = 0.3f;
        // Prepared with seed 0.3 and then moved, so the room changes through setSettings and not
        // through prepare.
        auto core = makeCore (settings);
        settings.layoutSeed = seed;
        core->setSettings (settings);
        auto left = testsignals::impulse (9600), right = testsignals::impulse (9600);
        core->processStereo (left.data(), right.data(), 9600);
        return left;
    };

    // 0.5 and 0.5001 fall on the same step and must give identical output, while 0.9 must give a
    // different room.
    EXPECT_EQ (render (0.5f), render (0.5001f));
    EXPECT_NE (render (0.5f), render (0.9f));
}

TEST (LiteReverbCore, EmptyBlockLeavesTheBuffersUntouched)
{
    auto core = makeCore ({});
    float left = 0.5f, right = -0.5f;
    core->processStereo (&left, &right, 0);
    // A count of 0 and a negative count are both no-ops that leave the buffers alone.
    core->processMono (&left, -1);
    EXPECT_EQ (left, 0.5f);
    EXPECT_EQ (right, -0.5f);
}

TEST (LiteReverbCore, ProcessingAndSettingsAllocateNothing)
{
    auto core = makeCore ({});
    auto left = testsignals::noise (512, 12), right = testsignals::noise (512, 13);
    LiteReverbSettings changed;
    changed.layoutSeed = 0.2f;
    changed.loopMs = 120.0f;

    // The counter starts after makeCore. It covers a new layout seed and loop length, both process
    // paths and clear.
    ScopedAllocationCount allocations;
    core->setSettings (changed);
    core->processStereo (left.data(), right.data(), 512);
    core->processMono (left.data(), 512);
    core->clear();
    EXPECT_EQ (allocations.count(), 0u);
}

// Restarted, or prepared again, a core that played other settings sounds as a new one: its ramps
// glide in as on a new core, whatever they stood at.
TEST (LiteReverbCore, RestartedOrPreparedAgainItSoundsAsANewCore)
{
    LiteReverbSettings settings;
    settings.decay = 0.7f;
    settings.loopMs = 90.0f;
    LiteReverbSettings other;
    other.decay = 0.2f;
    other.loopMs = 300.0f;
    other.layoutSeed = 0.6f;
    other.wet = 0.3f;

    const int n = 24000;
    // Every render feeds the same noise (seeds 31 and 32), so the outputs can be compared exactly.
    const auto render = [] (LiteReverbCore& core) { return noiseThrough (core, n, 31u); };
    const auto played = [&render, &other] (double rate) {
        auto core = std::make_unique<LiteReverbCore>();
        // Prepared before the settings, so this core glides to `other`, plays through it and is
        // left with moving ramps and filled lines.
        core->prepare (rate);
        core->setSettings (other);
        render (*core);
        return core;
    };

    LiteReverbCore fresh;
    fresh.prepare (sampleRate);
    // Settings after prepare: the reference glides in from a new core's starting values.
    fresh.setSettings (settings);
    const auto expected = render (fresh);

    auto restarted = played (sampleRate);
    restarted->restart();
    restarted->setSettings (settings);
    // After restart the core must match the fresh one bit for bit, whatever its lines and ramps
    // held.
    EXPECT_TRUE (render (*restarted) == expected);

    auto preparedAgain = played (96000.0);
    preparedAgain->setSettings (settings);
    // Prepared again after the settings, so it must match makeCore, which also sets before it
    // prepares, even though it first ran at 96 kHz.
    preparedAgain->prepare (sampleRate);
    EXPECT_TRUE (render (*preparedAgain) == render (*makeCore (settings)));
}

// Settling, a restarted core takes new settings as a long silence leaves them: every ramp at its
// target from the first sample. The core that stood in silence is cleared, so that its LFOs start
// where the restarted core's do.
TEST (LiteReverbCore, SettlingItTakesSettingsAsALongSilenceLeavesThem)
{
    LiteReverbSettings settings;
    settings.decay = 0.8f;
    settings.loopMs = 120.0f;
    settings.wet = 0.5f;
    settings.dry = 0.7f;
    settings.width = 1.6f;
    settings.damping = 0.2f;
    settings.predelayMs = 40.0f;

    const int n = 24000;
    const auto render = [] (LiteReverbCore& core) { return noiseThrough (core, n, 41u); };

    auto stood = std::make_unique<LiteReverbCore>();
    stood->prepare (sampleRate);
    stood->setSettings (settings);
    std::vector<float> silenceLeft ((size_t) n, 0.0f), silenceRight ((size_t) n, 0.0f);
    // 24000 samples of silence let every ramp reach its target before clear empties the lines.
    stood->processStereo (silenceLeft.data(), silenceRight.data(), n);
    stood->clear();

    auto restarted = std::make_unique<LiteReverbCore>();
    restarted->prepare (sampleRate);
    render (*restarted);
    restarted->restart();
    // Settling is on only around setSettings, so the ramps jump straight to the new targets.
    restarted->setSettling (true);
    restarted->setSettings (settings);
    restarted->setSettling (false);

    EXPECT_TRUE (render (*restarted) == render (*stood));
}

//==============================================================================
// A block reuses the ramp values of the block before while nothing glides. Mono blocks read
// ramps that they do not advance (the diffusion ramps), so mono and stereo blocks taking turns
// while the settings glide must give what a core that reads every ramp afresh gives.
TEST (LiteReverbCore, MonoAndStereoBlocksInTurnReadTheRampsAsTheyStand)
{
    LiteReverbSettings first, second;
    second.earlyDiffusion = 0.9f;
    second.lateDiffusion = 0.95f;
    second.width = 1.8f;
    second.voicing = 0.9f;
    first.earlyDiffusion = 0.1f;
    first.lateDiffusion = 0.05f;

    // Both cores start in place at `first`; the first switch, at block 0, sends them towards
    // `second`.
    auto held = makeCore (first), afresh = makeCore (first);
    const int n = 24000, block = 64;
    auto left = testsignals::noise (n, 21), right = testsignals::noise (n, 22);
    auto leftAfresh = left, rightAfresh = right;

    for (int i = 0, count = 0; i + block <= n; i += block, ++count)
    {
        // Every 40 blocks (2560 samples) the settings swap, so most blocks fall inside a glide.
        if (count % 40 == 0)
        {
            const auto& settings = (count / 40) % 2 == 0 ? second : first;
            held->setSettings (settings);
            afresh->setSettings (settings);
        }

        // The same targets again restart nothing, but leave no values held.
        afresh->updateTargets();
        // Stereo and mono in turns of three and two blocks.
        const auto stereo = count % 5 < 3;
        for (auto [core, l, r] : { std::tuple (held.get(), &left, &right), std::tuple (afresh.get(), &leftAfresh, &rightAfresh) })
        {
            if (stereo)
                core->processStereo (&(*l)[(size_t) i], &(*r)[(size_t) i], block);
            else
                core->processMono (&(*l)[(size_t) i], block);
        }
    }

    for (int i = 0; i < n; ++i)
    {
        // Exact equality: the held ramp values may not drift from ones read afresh even by
        // rounding.
        ASSERT_EQ (left[(size_t) i], leftAfresh[(size_t) i]) << "sample " << i;
        ASSERT_EQ (right[(size_t) i], rightAfresh[(size_t) i]) << "sample " << i;
    }
}

// Blocks of one layout in a row reuse the ramp values while nothing glides; new settings must
// still reach the next block.
TEST (LiteReverbCore, NewSettingsReachTheBlocksThatFollow)
{
    LiteReverbSettings settings;
    settings.wet = 0.0f;
    settings.dry = 1.0f;
    auto core = makeCore (settings);

    const int n = 9600, block = 64;
    const auto inL = testsignals::noise (n, 23), inR = testsignals::noise (n, 24);
    auto left = inL, right = inR;
    auto process = [&] (int from, int to) {
        for (int i = from; i + block <= to; i += block)
            core->processStereo (&left[(size_t) i], &right[(size_t) i], block);
    };
    // The first half is all stereo blocks at dry 1, and must come out unchanged.
    process (0, n / 2);
    EXPECT_TRUE (std::equal (left.begin(), left.begin() + n / 2, inL.begin()));

    settings.dry = 0.0f;
    core->setSettings (settings);
    process (n / 2, n);
    // Dry and wet are both 0 once the 20 ms glide is over.
    EXPECT_EQ (testsignals::peak (&left[(size_t) n - 1920], 1920), 0.0f);
}

struct BlockSizeCase
{
    std::string name;
    double rate;
    bool stereo;
};

class LiteReverbCoreBlockSize : public ::testing::TestWithParam<BlockSizeCase>
{
};

// The core works stage by stage over runs of samples, batching what the delays allow: one
// sample per block must give the very same samples. The settings swap every 0.1 s between the
// longest lines and the shortest ones, so the ramps glide across the run length, and the low
// rate keeps the shortest delays below it.
TEST_P (LiteReverbCoreBlockSize, OneSamplePerBlockGivesTheSameSamples)
{
    const auto [name, rate, stereo] = GetParam();
    LiteReverbSettings longLines, shortLines;
    longLines.loopMs = 500.0f;
    longLines.seasonTapMs = 200.0f;
    longLines.seasonTap2Ms = 210.0f;
    longLines.tailExtSend = longLines.tailExtMix = 1.0f;
    shortLines.loopMs = 20.0f;
    shortLines.tapLMs = shortLines.tapRMs = shortLines.tap3Ms = shortLines.tap4Ms = 1.0f;
    shortLines.seasonTapMs = shortLines.seasonTap2Ms = 0.5f;
    shortLines.tailExtDelayMs = 60.0f;
    shortLines.inputAp1Ms = shortLines.inputAp2Ms = shortLines.inputAp3Ms = 0.05f;
    shortLines.loopAp1Ms = shortLines.loopAp2Ms = shortLines.loopAp3Ms = 0.5f;
    shortLines.sideApMs = shortLines.sideAp2Ms = 0.1f;
    shortLines.tailExtSend = shortLines.tailExtMix = 1.0f;

    LiteReverbCore bySample, byBlock;
    for (auto* core : { &bySample, &byBlock })
    {
        // Settings before prepare, so both cores start with the long lines at their targets.
        core->setSettings (longLines);
        core->prepare (rate);
    }

    // Six stretches of 0.1 s that alternate long, short, long, and so on.
    const auto n = (int) (0.6 * rate), swap = (int) (0.1 * rate);
    auto left = testsignals::noise (n, 11), right = testsignals::noise (n, 12);
    auto leftBySample = left, rightBySample = right;

    // Blocks of `block` samples from `from` to `to`.
    auto process = [stereo = stereo] (LiteReverbCore& core, std::vector<float>& l, std::vector<float>& r, int from, int to, int block)
    {
        for (int i = from; i < to; i += block)
        {
            const auto length = std::min (block, to - i);
            if (stereo)
                core.processStereo (&l[(size_t) i], &r[(size_t) i], length);
            else
                core.processMono (&l[(size_t) i], length);
        }
    };

    for (int from = 0; from < n; from += swap)
    {
        const auto& settings = (from / swap) % 2 == 1 ? shortLines : longLines;
        bySample.setSettings (settings);
        byBlock.setSettings (settings);
        process (bySample, leftBySample, rightBySample, from, std::min (n, from + swap), 1);
        // 509 does not divide a stretch, so each stretch ends in a shorter block: at 48 kHz 4800 =
        // 9 × 509 + 219.
        process (byBlock, left, right, from, std::min (n, from + swap), 509);
    }

    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ (left[(size_t) i], leftBySample[(size_t) i]) << "sample " << i;
        ASSERT_EQ (right[(size_t) i], rightBySample[(size_t) i]) << "sample " << i;
    }
}

// Stereo at 8, 48 and 96 kHz, and mono at 8 and 48 kHz.
INSTANTIATE_TEST_SUITE_P (Table, LiteReverbCoreBlockSize, ::testing::Values (BlockSizeCase{ "stereo_8k", 8000.0, true }, BlockSizeCase{ "stereo_48k", 48000.0, true }, BlockSizeCase{ "stereo_96k", 96000.0, true }, BlockSizeCase{ "mono_8k", 8000.0, false }, BlockSizeCase{ "mono_48k", 48000.0, false }), [] (const auto& info)
                          { return info.param.name; });
