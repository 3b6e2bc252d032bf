#include "dsp/rack/RackReverb.h"

#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

/** Reaches the bloom reverb behind the core, to plant a non-finite state in the wet path. */
struct RackReverbProbe
{
    static CombAllpassReverb& bloom (RackReverb& reverb) { return reverb.bloom; }
};

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;
const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 2 };

/** A reverb driven as the rack drives it: settings every block, switched on at the start. */
struct Rig
{
    std::unique_ptr<RackReverb> reverb = std::make_unique<RackReverb>();
    ParameterSnapshot snapshot;

    explicit Rig (float mix)
    {
        snapshot.reverbRackOn = true;
        snapshot.reverbRackMix = mix;
    }

    void begin()
    {
        reverb->prepare (spec);
        pushSettings();
        reverb->start();
    }

    void pushSettings()
    {
        reverb->setShimmer (snapshot.reverbRackShimmer);
        reverb->updateSettings (snapshot);
        reverb->setMix (snapshot.reverbRackMix);
        reverb->setEnabled (snapshot.reverbRackOn);
    }

    void processBlock (float* left, float* right, int numSamples = blockSize)
    {
        pushSettings();
        float* channels[] { left, right };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) numSamples);
        reverb->process (juce::dsp::ProcessContextReplacing<float> (block), spec);
    }

    /** Processes whole blocks of the two signals in place from sample `from` to `to`. */
    void process (std::vector<float>& left, std::vector<float>& right, size_t from, size_t to)
    {
        for (auto i = from; i + blockSize <= to; i += blockSize)
            processBlock (left.data() + i, right.data() + i);
    }
};

/** The wet part of a mixed output: out = cos (th) dry + sin (th) wet. */
float wetOf (float out, float dry, float mix)
{
    const auto th = mix * juce::MathConstants<float>::halfPi;
    return (out - std::cos (th) * dry) / std::sin (th);
}
} // namespace

TEST (RackReverb, MixIsEqualPowerAtAQuarter)
{
    const int n = 48000;
    const auto inL = testsignals::noise (n, 1, 0.5f), inR = testsignals::noise (n, 2, 0.5f);

    Rig full (1.0f), quarter (0.25f);
    auto wetL = inL, wetR = inR, outL = inL, outR = inR;
    full.begin();
    quarter.begin();
    full.process (wetL, wetR, 0, n);
    quarter.process (outL, outR, 0, n);

    // Past the 23 ms mix ramp: cos (pi/8) = 0.924 of the dry, sin (pi/8) = 0.383 of the wet.
    float worst = 0.0f;
    for (size_t i = 4800; i < (size_t) n; ++i)
        worst = std::max (worst, std::abs (outL[i] - (0.9238795f * inL[i] + 0.38268343f * wetL[i])));
    EXPECT_LT (worst, 1.0e-5f);
    EXPECT_GT (testsignals::rms (wetL.data() + 4800, n - 4800), 0.01f);
}

TEST (RackReverb, PredelayMoveIsOneCrossfadeBetweenTheTwoDelays)
{
    // The core passes its input (developer wet 0, dry 1) and the tone stage is wide open, so
    // at mix 1 the output is the predelayed input.
    Rig rig (1.0f);
    rig.snapshot.reverbRackDevLiteWet = 0.0f;
    rig.snapshot.reverbRackDevLiteDry = 1.0f;
    rig.snapshot.reverbRackHpf = 20.0f;
    rig.snapshot.reverbRackLpf = 20000.0f;
    rig.snapshot.reverbRackPredelay = 20.0f;
    rig.begin();

    const int n = 48000;
    const auto in = testsignals::noise (n, 3, 0.5f);
    auto left = in, right = in;
    const size_t change = 24000;
    rig.process (left, right, 0, change);
    rig.snapshot.reverbRackPredelay = 100.0f;
    rig.process (left, right, change, n);

    auto correlation = [&] (size_t start, size_t lag) {
        double xy = 0, xx = 0, yy = 0;
        for (auto i = start; i < start + blockSize; ++i)
        {
            xy += (double) left[i] * in[i - lag];
            xx += (double) in[i - lag] * in[i - lag];
            yy += (double) left[i] * left[i];
        }
        return xy / std::sqrt (xx * yy);
    };

    int mixedWindows = 0, switches = 0;
    bool onNewDelay = false;
    for (size_t start = 12000; start + blockSize <= (size_t) n; start += blockSize)
    {
        const auto old = correlation (start, 960), moved = correlation (start, 4800);
        // All the output is one of the two delays (no stop at a delay in between).
        EXPECT_GT (old * old + moved * moved, 0.9) << "window at " << start;
        if (old > 0.2 && moved > 0.2)
            ++mixedWindows;
        if ((moved > old) != onNewDelay)
        {
            ++switches;
            onNewDelay = moved > old;
        }
    }
    EXPECT_EQ (switches, 1);
    EXPECT_LE (mixedWindows, 7); // 60 ms of 10 ms windows, plus a partial one
    EXPECT_GE (mixedWindows, 4);
}

TEST (RackReverb, PredelayMoveOfLessThanFourSamplesChangesNothing)
{
    const int n = 24000;
    const auto in = testsignals::noise (n, 4, 0.5f);
    Rig steady (1.0f), nudged (1.0f);
    auto a = in, b = in, c = in, d = in;
    steady.begin();
    nudged.begin();
    steady.process (a, b, 0, n / 2);
    nudged.process (c, d, 0, n / 2);
    nudged.snapshot.reverbRackPredelay += 0.05f; // 2.4 samples
    steady.process (a, b, n / 2, n);
    nudged.process (c, d, n / 2, n);
    EXPECT_EQ (a, c);
}

TEST (RackReverb, NonFiniteWetMutesForNineHundredMillisecondsThenFadesBackIn)
{
    Rig rig (0.5f);
    rig.snapshot.reverbRackShimmer = 0.3f; // the bloom runs only while the shimmer sends to it
    rig.begin();

    const int n = 2 * 48000;
    const auto in = testsignals::noise (n, 5, 0.5f);
    auto left = in, right = in;
    const size_t fault = 24000;
    rig.process (left, right, 0, fault);

    // Fill every line of the bloom behind the core with NaN.
    std::vector<float> poisonL (4096, std::numeric_limits<float>::quiet_NaN()), poisonR = poisonL;
    RackReverbProbe::bloom (*rig.reverb).processStereo (poisonL.data(), poisonR.data(), 4096);
    rig.process (left, right, fault, n);

    EXPECT_TRUE (testsignals::allFinite (left.data(), n));
    std::vector<float> wet ((size_t) n);
    for (size_t i = 0; i < (size_t) n; ++i)
        wet[i] = wetOf (left[i], in[i], 0.5f);

    const size_t muted = 43200, rise = 5760; // 0.9 s, then 0.12 s
    EXPECT_GT (testsignals::rms (wet.data() + fault - 4800, 4800), 0.01f);
    EXPECT_LT (testsignals::peak (wet.data() + fault, (int) muted), 1.0e-5f);
    EXPECT_LT (testsignals::rms (wet.data() + fault + muted, 480), testsignals::rms (wet.data() + fault + muted + rise - 480, 480));
    EXPECT_GT (testsignals::rms (wet.data() + fault + muted + rise, 4800), 0.01f);
}

TEST (RackReverb, SwitchingOffIsDryWithinTenMillisecondsAndLaterInactive)
{
    Rig rig (0.5f);
    rig.begin();
    const int n = 48000;
    const auto in = testsignals::noise (n, 6, 0.5f);
    auto left = in, right = in;
    rig.process (left, right, 0, 24000);

    rig.snapshot.reverbRackOn = false;
    rig.reverb->beginTail();
    rig.process (left, right, 24000, 24480);
    EXPECT_TRUE (rig.reverb->isActive());
    rig.process (left, right, 24480, 24000 + 9600);

    for (size_t i = 24480; i < 24000 + 9600; ++i)
        ASSERT_EQ (left[i], in[i]);
    EXPECT_FALSE (rig.reverb->isActive());
}

namespace
{
/** A way back to a new reverb's state after playing. */
struct WayBack
{
    const char* name;
    void (*apply) (RackReverb&);
};

const WayBack waysBack[] = {
    { "Reset", [] (RackReverb& reverb) { reverb.reset(); } },
    { "PrepareAgain", [] (RackReverb& reverb) { reverb.prepare (spec); } },
    { "PrepareAtAnotherRateThenThisOne",
      [] (RackReverb& reverb) {
          reverb.prepare ({ 2 * sampleRate, (juce::uint32) blockSize, 2 });
          reverb.prepare (spec);
      } },
};

void PrintTo (const WayBack& wayBack, std::ostream* os)
{
    *os << wayBack.name;
}

class RackReverbWayBack : public ::testing::TestWithParam<WayBack>
{
};
} // namespace

// A reset, or prepare again, puts every part back where prepare leaves a new reverb: the reverb,
// its shimmer and its bloom then give the samples of a new reverb, whatever they played before.
TEST_P (RackReverbWayBack, SoundsAsANewReverb)
{
    const int n = 48000;
    const auto render = [n] (Rig& rig) {
        auto left = testsignals::noise (n, 21, 0.5f), right = testsignals::noise (n, 22, 0.5f);
        rig.pushSettings();
        rig.reverb->start();
        rig.process (left, right, 0, (size_t) n);
        return std::make_pair (left, right);
    };

    Rig fresh (0.6f);
    fresh.snapshot.reverbRackShimmer = 0.5f;
    fresh.reverb->prepare (spec);
    const auto expected = render (fresh);

    Rig played (0.3f);
    played.snapshot.reverbRackShimmer = 0.9f;
    played.snapshot.reverbRackDecay = 0.9f;
    played.snapshot.reverbRackPredelay = 120.0f;
    played.snapshot.reverbRackHpf = 600.0f;
    played.snapshot.reverbRackDevLiteLayoutSeed = 0.7f;
    played.begin();
    auto left = testsignals::noise (n, 23, 0.5f), right = testsignals::noise (n, 24, 0.5f);
    played.process (left, right, 0, (size_t) n);

    GetParam().apply (*played.reverb);
    played.snapshot = fresh.snapshot;
    EXPECT_TRUE (render (played) == expected);
}

INSTANTIATE_TEST_SUITE_P (AfterPlaying, RackReverbWayBack, ::testing::ValuesIn (waysBack), [] (const auto& info) { return std::string (info.param.name); });

TEST (RackReverb, ProcessingAndSettingsAllocateNothing)
{
    Rig rig (0.5f);
    rig.snapshot.reverbRackShimmer = 0.8f;
    rig.begin();
    auto left = testsignals::noise (48000, 7, 0.5f), right = testsignals::noise (48000, 8, 0.5f);
    rig.process (left, right, 0, 9600);

    ScopedAllocationCount allocations;
    rig.snapshot.reverbRackPredelay = 150.0f;
    rig.snapshot.reverbRackHpf = 900.0f;
    rig.snapshot.reverbRackDevLiteLayoutSeed = 0.25f;
    rig.process (left, right, 9600, 48000);
    EXPECT_EQ (allocations.count(), 0u);
}

// The shimmer's voices and bloom rest while its send is 0, and a shimmer turned up again sounds
// as it did (its octave-up energy over a second, beside a reverb that shimmered all along).
TEST (RackReverb, ShimmerRestsAtZeroAndComesBack)
{
    const int second = 48000, n = 8 * second;
    const auto in = testsignals::sine (sampleRate, 440.0, n, 0.3f);
    const auto octaveUp = [&in] (const std::vector<float>& out, int fromSecond) {
        std::vector<float> wet (out.begin() + (long) fromSecond * second, out.begin() + (long) (fromSecond + 1) * second);
        for (size_t i = 0; i < wet.size(); ++i)
            wet[i] = wetOf (wet[i], in[(size_t) fromSecond * second + i], 0.5f);
        return testsignals::magnitudeAt (wet.data(), (int) wet.size(), sampleRate, 880.0);
    };

    Rig shimmering (0.5f), resting (0.5f);
    for (auto* rig : { &shimmering, &resting })
    {
        rig->snapshot.reverbRackShimmer = 0.6f;
        rig->begin();
    }

    auto left = in, right = in, restLeft = in, restRight = in;
    shimmering.process (left, right, 0, (size_t) n);
    resting.process (restLeft, restRight, 0, (size_t) second);
    resting.snapshot.reverbRackShimmer = 0.0f;
    resting.process (restLeft, restRight, (size_t) second, 5 * (size_t) second);
    resting.snapshot.reverbRackShimmer = 0.6f;
    resting.process (restLeft, restRight, 5 * (size_t) second, (size_t) n);

    EXPECT_LT (octaveUp (restLeft, 4), 0.3 * octaveUp (left, 4)) << "no rest at 0";
    EXPECT_NEAR (octaveUp (restLeft, 7), octaveUp (left, 7), 0.5 * octaveUp (left, 7)) << "the shimmer did not come back";
}

//==============================================================================
// How the caller cuts its calls does not change what comes out: each scenario renders a riff
// with calls of one length (or of seeded random lengths), cut also at the sample where its event
// happens, as a host cuts its blocks at a change, and compares with calls of 128.
namespace
{
constexpr int variableCalls = 0; // seeded random lengths of 1 to 1024

struct CutScenario
{
    const char* name;
    float shimmer;
    /** What happens at eventSample, before the call that starts there. */
    void (*event) (RackReverb&, ParameterSnapshot&);
};

constexpr int eventSample = 24000, renderLength = 2 * 48000;

const CutScenario cutScenarios[] = {
    { "StartUp", 0.0f, [] (RackReverb&, ParameterSnapshot&) {} },
    { "Shimmer", 0.5f, [] (RackReverb&, ParameterSnapshot&) {} },
    { "ToneMoveRetunesTheShimmer", 0.5f, [] (RackReverb&, ParameterSnapshot& s) { s.reverbRackHpf = 600.0f; } },
    { "RecoveryAfterAFault", 0.5f, [] (RackReverb& r, ParameterSnapshot&) {
         std::vector<float> poisonL (4096, std::numeric_limits<float>::quiet_NaN()), poisonR = poisonL;
         RackReverbProbe::bloom (r).processStereo (poisonL.data(), poisonR.data(), 4096);
     } },
};

struct CutCase
{
    CutScenario scenario;
    int calls;
};

void PrintTo (const CutCase& c, std::ostream* os)
{
    *os << c.scenario.name << " in calls of " << (c.calls == variableCalls ? std::string ("1 to 1024") : std::to_string (c.calls));
}

std::vector<std::vector<float>> renderCut (const CutScenario& scenario, int calls)
{
    const auto maximum = calls == variableCalls ? 1024 : calls;
    const juce::dsp::ProcessSpec cutSpec { sampleRate, (juce::uint32) maximum, 2 };
    auto reverb = std::make_unique<RackReverb>();
    ParameterSnapshot snapshot;
    snapshot.reverbRackOn = true;
    snapshot.reverbRackMix = 0.6f;
    snapshot.reverbRackDecay = 0.85f;
    snapshot.reverbRackHpf = 150.0f;
    snapshot.reverbRackShimmer = scenario.shimmer;

    const auto pushSettings = [&] {
        reverb->setShimmer (snapshot.reverbRackShimmer);
        reverb->updateSettings (snapshot);
        reverb->setMix (snapshot.reverbRackMix);
        reverb->setEnabled (snapshot.reverbRackOn);
    };
    reverb->prepare (cutSpec);
    pushSettings();
    reverb->start();

    auto riff = testsignals::guitarRiff (sampleRate);
    riff.resize ((size_t) renderLength, 0.0f);
    std::vector<std::vector<float>> out { riff, riff };
    std::mt19937 rng (11);
    std::uniform_int_distribution<int> length (1, maximum);

    for (int at = 0; at < renderLength;)
    {
        if (at == eventSample)
            scenario.event (*reverb, snapshot);

        auto n = std::min (calls == variableCalls ? length (rng) : calls, renderLength - at);
        if (at < eventSample)
            n = std::min (n, eventSample - at);

        pushSettings();
        float* channels[] { out[0].data() + at, out[1].data() + at };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) n);
        reverb->process (juce::dsp::ProcessContextReplacing<float> (block), cutSpec);
        at += n;
    }

    return out;
}

class RackReverbCalls : public ::testing::TestWithParam<CutCase>
{
};

std::vector<CutCase> cutCases()
{
    std::vector<CutCase> all;
    for (const auto& scenario : cutScenarios)
        for (const auto calls : { 1, 7, 64, 1000, 4096, variableCalls })
            all.push_back ({ scenario, calls });
    return all;
}

std::string cutCaseName (const testing::TestParamInfo<CutCase>& info)
{
    const auto calls = info.param.calls;
    return std::string (info.param.scenario.name) + "_" + (calls == variableCalls ? std::string ("Variable") : "CallsOf" + std::to_string (calls));
}
} // namespace

TEST_P (RackReverbCalls, RenderAsCallsOf128)
{
    const auto& c = GetParam();
    const auto reference = renderCut (c.scenario, 128);
    const auto output = renderCut (c.scenario, c.calls);
    ASSERT_TRUE (testsignals::allFinite (output[0].data(), renderLength) && testsignals::allFinite (output[1].data(), renderLength));

    const auto db = testsignals::differenceDb (reference, output);
    RecordProperty ("differenceDb", juce::String (db, 1).toStdString());
    EXPECT_LE (db, -100.0);
}

INSTANTIATE_TEST_SUITE_P (Cuts, RackReverbCalls, ::testing::ValuesIn (cutCases()), cutCaseName);
