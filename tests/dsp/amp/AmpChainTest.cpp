/*
 * Tests for AmpChain, using the amptest helpers to prepare a chain and feed it blocks, and
 * AmpChainTestAccess to read its internal ramps and filter designs. Each test builds fresh chains
 * from a ParameterSnapshot and passes the snapshot again with every processBlock or run call. The
 * tests cover several areas: output that must not depend on how calls are cut, which ramps snap on
 * the first block and which glide, the channel crossfade, and tolerance of non-finite, huge or
 * zero-length input. They also cover amp bypass, cab levels, delay and phase, allocation-free
 * parameter changes, designs that depend only on settings and rate, and stability at low sample
 * rates.
 */
#include "AmpChainTestAccess.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

using namespace amptest;
using Access = AmpChainTestAccess;

namespace
{
// Converts milliseconds to a rounded sample count at the test rate.
int ms (double milliseconds)
{
    return (int) std::lround (milliseconds * sampleRate / 1000.0);
}

// Largest jump between neighbouring samples in [from, to); starting at index 1 or later keeps x[i
// - 1] in range, and an empty range gives 0.
float maxStep (const std::vector<float>& x, size_t from, size_t to)
{
    float step = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        step = std::max (step, std::abs (x[i] - x[i - 1]));
    return step;
}
} // namespace

// A 200-sample call made while the presence ramp runs must give exactly the same samples as the
// same audio split into calls of 64, 64, 64 and 8.
TEST (AmpChain, BlockDuringPresenceRampRunsAsPiecesOf64)
{
    auto p = defaults();
    AmpChain whole, pieces;
    prepare (whole, p, 256);
    prepare (pieces, p, 256);

    // Both chains get an identical 256-sample lead-in, so their state matches before the
    // comparison starts.
    auto lead = noise (256, 0.3f, 1);
    auto leadCopy = lead;
    processBlock (whole, lead.data(), 256, p);
    processBlock (pieces, leadCopy.data(), 256, p);

    p.ampPresence = 9.0f; // starts the ramp in the next block's amp region
    auto a = noise (200, 0.3f, 2), b = a;
    processBlock (whole, a.data(), 128, p);
    processBlock (pieces, b.data(), 128, p);
    // Confirms the ramp is still running, so the split call below really crosses a ramp in
    // progress.
    ASSERT_TRUE (Access::presence (whole).isSmoothing());

    auto c = noise (200, 0.3f, 3), d = c;
    processBlock (whole, c.data(), 200, p);
    int start = 0;
    for (int length : {64, 64, 64, 8})
    {
        processBlock (pieces, d.data() + start, length, p);
        start += length;
    }
    // Exact equality, with no tolerance.
    EXPECT_EQ (c, d);
}

//==============================================================================
namespace
{
/** A setting, and a change made to it changeAt samples in, where every call pattern below
    starts a call. */
struct CutCase
{
    const char* name;
    // Applied to the defaults before prepare, so it is the chain's starting setting.
    void (*set) (ParameterSnapshot&);
    // Applied when the render reaches changeAt; asIs means nothing changes.
    void (*change) (ParameterSnapshot&);
};

// Largest call size the chain is prepared for; the seeded lengths never exceed it.
constexpr int cutPrepared = 1024;
constexpr int changeAt = 4096;
constexpr int variableCalls = 0; // seeded lengths of 1 to cutPrepared, also cut at changeAt

// No-op, for cases that only hold a starting setting or only make a change.
void asIs (ParameterSnapshot&) {}

const CutCase cutCases[] = {
    {"SevenSeventyTightStarts", [] (ParameterSnapshot& p) { p.ampDjent = true; }, asIs},
    {"SevenSeventyDeepestSag", [] (ParameterSnapshot& p) { p.sagAmount = 10.0f; }, asIs},
    {"GleanSag", [] (ParameterSnapshot& p) { p.channelSwitch = false; p.sagAmount = 7.0f; }, asIs},
    {"GleanTightFollowsTheLevel", [] (ParameterSnapshot& p) { p.channelSwitch = false; p.ampDjent = true; p.sagAmount = 4.0f; }, asIs},
    {"GleanPowerAmpSwitches", [] (ParameterSnapshot& p) { p.channelSwitch = false; p.sagAmount = 4.0f; }, [] (ParameterSnapshot& p) { p.ampPowerAmp6L6 = ! p.ampPowerAmp6L6; }},
    {"PresenceAndDepthMove", asIs, [] (ParameterSnapshot& p) { p.ampPresence = 9.0f; p.ampDepth = 1.5f; }},
    {"SevenSeventyToneMoves", asIs, [] (ParameterSnapshot& p) { p.ampBass = 7.0f; p.ampMid = 3.0f; p.ampTreble = 6.0f; }},
    {"SevenSeventyToneMovesMidInThePreamp", [] (ParameterSnapshot& p) { p.midPosition = 2; }, [] (ParameterSnapshot& p) { p.ampBass = 2.0f; p.ampMid = 8.0f; p.ampTreble = 1.0f; }},
    {"CabDelayMoves", [] (ParameterSnapshot& p) { p.cabBlend = 0.5f; }, [] (ParameterSnapshot& p) { p.cab1Delay = 1.3f; }},
};

// Prints a case by its name in gtest output.
void PrintTo (const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

/** A plucked note through a fresh chain in calls of callLength (variableCalls: a seeded
    pattern), the change made at changeAt. */
std::vector<float> renderInCalls (const CutCase& c, int callLength)
{
    auto p = defaults();
    c.set (p);
    AmpChain chain;
    prepare (chain, p, cutPrepared);

    // 3 * changeAt = 12288 samples: 4096 before the change and 8192 after it.
    auto signal = testsignals::pluckedString (sampleRate, 110.0, 3 * changeAt, 0.5f, 5);
    // A fixed seed, so the variable pattern is the same on every render.
    juce::Random lengths (11);

    for (int start = 0, n = 0; start < (int) signal.size(); start += n)
    {
        // start always lands exactly on changeAt, because the calls before it are clipped to end
        // there.
        if (start == changeAt)
            c.change (p);

        // nextInt (1024) gives 0 to 1023, so the lengths run from 1 to 1024 and never pass the
        // prepared size.
        const auto next = callLength == variableCalls ? 1 + lengths.nextInt (cutPrepared) : callLength;
        const auto boundary = start < changeAt ? changeAt : (int) signal.size();
        // For example, with calls of 1000 the calls start at 0, 1000, 2000 and 3000; the fifth is
        // clipped to 96 samples to end at 4096; later calls run 1000 at a time with the last
        // clipped to the signal end.
        n = std::min (next, boundary - start);
        processBlock (chain, signal.data() + start, n, p);
    }

    return signal;
}

class AmpChainCalls : public ::testing::TestWithParam<CutCase>
{
};
} // namespace

// Glides, the designs that follow them, the sag's level bookkeeping and the level-dependent
// high-pass must move at the same samples however the calls are cut. What the call patterns
// change is rounding (the block kernels and the cab convolution take other batches), near -70 dB.
TEST_P (AmpChainCalls, CutAnywhereGiveTheSamplesOfCallsOf128)
{
    const auto reference = renderInCalls (GetParam(), 128);
    // A near-silent reference would let any pattern pass the difference check trivially.
    ASSERT_GT (testsignals::rms (reference.data(), (int) reference.size()), 0.01f);

    // Covers single samples, an odd length, exact 64-sample kernels, a length that is not a
    // multiple of them, the prepared size and the seeded pattern.
    for (const auto callLength : {1, 7, 64, 1000, cutPrepared, variableCalls})
    {
        const auto db = testsignals::differenceDb (reference, renderInCalls (GetParam(), callLength));
        RecordProperty ("calls" + std::to_string (callLength), juce::String (db, 1).toStdString());
        // The -60 dB limit leaves room over the rounding differences of about -70 dB.
        EXPECT_LT (db, -60.0) << "calls of " << callLength;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, AmpChainCalls, ::testing::ValuesIn (cutCases), [] (const auto& info) { return std::string (info.param.name); });

// After one 64-sample block of silence, continuous controls and switches sit at their targets,
// while bright, tight, sag, cab delay, input gain, the input high-pass switch and the power-amp
// switch are still gliding.
TEST (AmpChain, FirstBlockStartsSnappedRampsAtTheirValuesAndGlidesTheRest)
{
    auto p = defaults();
    p.gateThreshold = -40.0f;
    p.ampBass = 2.0f;
    p.ampMid = 7.0f;
    p.ampTreble = 9.0f;
    p.ampPresence = 1.0f;
    p.ampDepth = 8.0f;
    p.cab2On = false;
    p.cabBlend = 0.7f;
    p.shortRoomMix = 0.4f;
    p.ampBright = true;
    p.ampDjent = true;
    p.sagAmount = 6.0f;
    p.inputGain = 6.0f;
    p.cab1Delay = 2.0f;

    AmpChain chain;
    prepare (chain, p);
    std::vector<float> block (64, 0.0f);
    processBlock (chain, block.data(), 64, p);

    struct Snapped
    {
        const char* name;
        const LinearRamp& ramp;
        float value;
    };
    // The expected values follow the snapshot: the gate mix at 1, tone values as set, amp and cab
    // 1 on at 1, cab 2 off at 0.
    const Snapped snapped[] = {
        {"gate mix", Access::gateMix (chain), 1.0f},
        {"bass", Access::bass (chain), 2.0f},
        {"mid", Access::mid (chain), 7.0f},
        {"treble", Access::treble (chain), 9.0f},
        {"presence", Access::presence (chain), 1.0f},
        {"depth", Access::depth (chain), 8.0f},
        {"amp on", Access::ampOn (chain), 1.0f},
        {"cab 1 on", Access::cab1On (chain), 1.0f},
        {"cab 2 on", Access::cab2On (chain), 0.0f},
        {"cab blend", Access::cabBlend (chain), 0.7f},
        {"room mix", Access::roomMix (chain), 0.4f},
    };
    for (const auto& s : snapped)
    {
        EXPECT_FALSE (s.ramp.isSmoothing()) << s.name;
        EXPECT_FLOAT_EQ (s.ramp.getCurrentValue(), s.value) << s.name;
    }

    const LinearRamp* gliding[] = {&Access::bright (chain), &Access::djent (chain), &Access::sagAmount (chain), &Access::cab1DelayMs (chain), &Access::inputGain (chain).getRamp(), &Access::inputHighPassSwitch (chain), &Access::powerAmp6L6 (chain)};
    for (auto* ramp : gliding)
    {
        EXPECT_TRUE (ramp->isSmoothing());
        // Strictly between 0 and the target: the ramp has moved but has not arrived after one
        // block.
        EXPECT_GT (ramp->getCurrentValue(), 0.0f);
        EXPECT_LT (ramp->getCurrentValue(), ramp->getTargetValue());
    }

    // The cab bypass and amp-on switches snap at the first parameter update, not the first block.
    auto bypassed = p;
    bypassed.cabBypass = true;
    bypassed.tabBypassAmp = true;
    AmpChain other;
    prepare (other, bypassed);
    // Checked right after prepare, before any block is processed.
    EXPECT_EQ (Access::cabBypass (other).getCurrentValue(), 1.0f);
    EXPECT_EQ (Access::ampOn (other).getCurrentValue(), 0.0f);
    EXPECT_FALSE (Access::ampOn (other).isSmoothing());
}

TEST (AmpChain, ChannelFlipsDuringTheFadeNeverStep)
{
    auto p = defaults();
    p.channelSwitch = false;
    AmpChain chain;
    prepare (chain, p);

    auto signal = testsignals::sine (sampleRate, 110.0, ms (400), 0.05f);
    constexpr int block = 64;
    // The channel toggles from 150 ms to 190 ms, then stays on 7170; the render lasts 400 ms.
    const int settled = ms (150);
    // Flip every 8 ms around 150..190 ms (faster than the 30 ms fade), then settle on 7170.
    for (int start = 0; start < (int) signal.size(); start += block)
    {
        // Each call starts a 64-sample block, so the channel toggles once every ms (8) samples,
        // rounded to block starts.
        if (start >= settled && start < settled + ms (40))
            p.channelSwitch = ((start - settled) / ms (8)) % 2 == 0;
        else if (start >= settled + ms (40))
            p.channelSwitch = true;
        processBlock (chain, signal.data() + start, std::min (block, (int) signal.size() - start), p);
    }

    const auto steadyGlean = maxStep (signal, (size_t) ms (100), (size_t) settled);
    const auto steady7170 = maxStep (signal, (size_t) ms (330), signal.size());
    // The flip window runs to 330 ms, past the last flip plus the 30 ms fade; the steady windows
    // lie before the flips on glean and after them on 7170.
    const auto duringFlips = maxStep (signal, (size_t) settled, (size_t) ms (330));
    // Up to 5% over the larger steady step is allowed.
    EXPECT_LE (duringFlips, 1.05f * std::max (steadyGlean, steady7170));
    EXPECT_TRUE (Access::is7170Running (chain));
}

TEST (AmpChain, FlipBackWithinTheFadeStaysOnTheStartingChannel)
{
    auto p = defaults();
    p.channelSwitch = false;
    AmpChain chain;
    prepare (chain, p);
    std::vector<float> block (256, 0.0f);
    // A first block lets the glean channel settle before the switch.
    processBlock (chain, block.data(), 256, p);

    p.channelSwitch = true;
    processBlock (chain, block.data(), 256, p); // fading out, 5 of 30 ms
    p.channelSwitch = false;
    // Switching back during the fade-out must cancel the switch: 7170 never starts, and the fade
    // returns to 1 on the starting channel.
    for (int i = 0; i < 20; ++i)
    {
        processBlock (chain, block.data(), 256, p);
        EXPECT_FALSE (Access::is7170Running (chain));
    }
    EXPECT_EQ (Access::channelFade (chain).getCurrentValue(), 1.0f);
}

TEST (AmpChain, NonFiniteInputSamplesAreTreatedAsSilence)
{
    auto p = defaults();
    p.gateThreshold = -40.0f;
    p.sagAmount = 6.0f;
    p.shortRoomMix = 0.3f;
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
    {
        // Each bad value gets two fresh chains, so no state carries over between the cases.
        AmpChain poisoned, clean;
        prepare (poisoned, p);
        prepare (clean, p);

        auto a = testsignals::pluckedString (sampleRate, 82.4, ms (300));
        auto b = a;
        // One poisoned sample against a zero in the same place; the outputs must match exactly, so
        // the bad value leaves no trace in the output or the state.
        a[1000] = bad;
        b[1000] = 0.0f;
        run (poisoned, a, p);
        run (clean, b, p);

        EXPECT_TRUE (testsignals::allFinite (a.data(), (int) a.size()));
        EXPECT_EQ (a, b);
    }
}

TEST (AmpChain, AbsurdlyHotInputStaysFinite)
{
    auto p = defaults();
    p.inputGain = 30.0f;
    AmpChain chain;
    prepare (chain, p);
    // Noise at 1e37 with +30 dB of input gain goes past the float range; the quiet noise
    // afterwards shows the state is still usable.
    auto signal = noise (ms (100), 1.0e37f);
    run (chain, signal, p);
    auto after = noise (ms (100), 0.1f);
    run (chain, after, p);
    EXPECT_TRUE (testsignals::allFinite (signal.data(), (int) signal.size()));
    EXPECT_TRUE (testsignals::allFinite (after.data(), (int) after.size()));
}

TEST (AmpChain, ZeroSampleCallWritesNothingAndKeepsRamps)
{
    auto p = defaults();
    AmpChain chain;
    prepare (chain, p);
    auto signal = noise (2048, 0.2f);
    run (chain, signal, p);

    // A pending bass change, which the empty call must not act on.
    p.ampBass = 9.0f;
    float dummy = 123.0f;
    processBlock (chain, &dummy, 0, p);
    // With n = 0 the buffer is not touched at all.
    EXPECT_EQ (dummy, 123.0f);
    EXPECT_EQ (Access::ampOn (chain).getCurrentValue(), 1.0f);
}

TEST (AmpChain, AmpBypassSettlesToThePreAmpSignal)
{
    auto p = defaults();
    AmpChain switched, reference;
    prepare (switched, p);
    auto bypassed = p;
    bypassed.tabBypassAmp = true;
    prepare (reference, bypassed);

    auto a = testsignals::pluckedString (sampleRate, 110.0, ms (300));
    auto b = a;
    const int switchAt = ms (100);
    for (int start = 0; start < (int) a.size(); start += blockSize)
    {
        const int n = std::min (blockSize, (int) a.size() - start);
        // The switched chain gets the bypass settings from the first block that reaches past
        // switchAt.
        processBlock (switched, a.data() + start, n, start + n > switchAt ? bypassed : p);
        processBlock (reference, b.data() + start, n, bypassed);
    }

    // One block past the block in which the switch arrives, plus 23 ms and one sample of margin
    // for the fade; from there the outputs must be bit-identical.
    const int settledFrom = (switchAt / blockSize + 1) * blockSize + ms (23) + 1;
    for (int i = settledFrom; i < (int) a.size(); ++i)
        ASSERT_EQ (a[(size_t) i], b[(size_t) i]) << i;
    // Guards against passing on two silent outputs.
    EXPECT_GT (testsignals::rms (b.data() + settledFrom, 1000), 0.0f);
}

//==============================================================================
namespace
{
struct CabMixCase
{
    const char* name;
    bool cab1On, cab2On, bypass;
    float blend;
    // True makes the reference both cabs off (the amp signal at full level) instead of cab 1
    // alone.
    bool relativeToDry;
    float expectedGain; // cab 1 at 0 dB, cab 2 at -6 dB, both with the same response
};

class CabMix : public ::testing::TestWithParam<CabMixCase>
{
};

/** Both cabs load the same response, so the table holds whatever that response is. */
ParameterSnapshot equalCabs()
{
    auto p = defaults();
    p.cab2Index = p.cab1Index;
    return p;
}

// 300 ms of a 220 Hz sine at 0.2 through a fresh chain.
std::vector<float> renderWithCabs (const ParameterSnapshot& p)
{
    AmpChain chain;
    prepare (chain, p);
    auto signal = testsignals::sine (sampleRate, 220.0, ms (300), 0.2f);
    run (chain, signal, p);
    return signal;
}
} // namespace

// Gains against cab 1 alone, or for the cab bypass against both cabs switched off (the amp
// signal at full level).
TEST_P (CabMix, WeightsAndBypassLevel)
{
    const auto& c = GetParam();
    auto p = equalCabs();
    p.cab2Vol = -6.0f;

    // The reference differs only in its cab switches, so the rms ratio isolates the cab mix.
    auto reference = p;
    reference.cab1On = ! c.relativeToDry;
    reference.cab2On = false;
    const auto referenceOut = renderWithCabs (reference);

    p.cab1On = c.cab1On;
    p.cab2On = c.cab2On;
    p.cabBypass = c.bypass;
    p.cabBlend = c.blend;
    const auto mixed = renderWithCabs (p);

    // The first 100 ms of start-up are skipped.
    const auto from = (size_t) ms (100);
    const auto length = (int) (mixed.size() - from);
    const auto gain = testsignals::rms (mixed.data() + from, length) / testsignals::rms (referenceOut.data() + from, length);
    EXPECT_NEAR (gain, c.expectedGain, 1.0e-3f);
}

// 0.5011872 is -6 dB, cab 2's level, and 0.2818383 is -11 dB. Blend 0.5 weighs cab 1 at 0.5 and
// cab 2 at 0.5 × 0.5011872, about 0.7506 in total. With cab 1 off, blend 0 still leaves cab 2 at
// half weight, while blend 0.3 gives it full weight.
INSTANTIATE_TEST_SUITE_P (Table, CabMix, ::testing::Values (CabMixCase{"blend0", true, true, false, 0.0f, false, 1.0f}, CabMixCase{"blendHalf", true, true, false, 0.5f, false, 0.5f + 0.5f * 0.5011872f}, CabMixCase{"blend1", true, true, false, 1.0f, false, 0.5011872f}, CabMixCase{"onlyCab2", false, true, false, 0.3f, false, 0.5011872f}, CabMixCase{"onlyCab2Blend0", false, true, false, 0.0f, false, 0.5f * 0.5011872f}, CabMixCase{"bypass", true, true, true, 0.5f, true, 0.2818383f}), [] (const auto& info)
                          { return std::string (info.param.name); });

TEST (AmpChain, CabDelayOfTwoMillisecondsIs96SamplesAndLongerIsClamped)
{
    auto p = defaults();
    p.cab2On = false;
    const auto undelayed = renderWithCabs (p);

    for (float delayMs : {2.0f, 5.0f})
    {
        // 2 ms must delay the output by exactly 96 samples, and 5 ms must be clamped to the same
        // shift.
        p.cab1Delay = delayMs;
        const auto delayed = renderWithCabs (p);
        // Past the start-up transients, only the float rounding of the post-cab filters differs
        // (a shift by one sample would differ by about 0.8 here).
        for (size_t i = (size_t) ms (200); i < delayed.size(); ++i)
            ASSERT_NEAR (delayed[i], undelayed[i - 96], 1.0e-3f) << delayMs << " ms at " << i;
    }
}

TEST (AmpChain, EqualCabsWithOnePhaseFlippedCancel)
{
    auto p = equalCabs();
    // Equal halves of the same response with one inverted must sum to silence, with a peak below
    // 1e-6 after start-up.
    p.cabBlend = 0.5f;
    p.cab2PhaseFlip = true;
    const auto out = renderWithCabs (p);
    EXPECT_LT (testsignals::peak (out.data() + ms (100), ms (100)), 1.0e-6f);
}

//==============================================================================
TEST (AmpChain, ZeroAllocationsWhileParametersChange)
{
    auto p = defaults();
    AmpChain chain;
    prepare (chain, p);
    auto signal = noise (blockSize * 64, 0.5f);

    // Counts any allocation made while this object is in scope.
    ScopedAllocationCount allocations;
    for (int b = 0; b < 64; ++b)
    {
        // Each switch changes with its own period, so the combination of settings differs from
        // block to block across the 64 blocks.
        p.channelSwitch = (b / 8) % 2 == 0;
        p.ampBass = (float) (b % 11);
        p.ampPresence = (float) ((b * 3) % 11);
        p.ampDepth = (float) ((b * 7) % 11);
        p.ampBright = b % 3 == 0;
        p.ampDjent = b % 5 == 0;
        p.ampPowerAmp6L6 = b % 4 < 2;
        p.gateThreshold = b % 6 < 3 ? -50.0f : 0.0f;
        p.dynaCompMode = p.tsDriveMode = p.galOn = b % 7 < 4;
        p.cabBypass = b % 9 == 0;
        p.cab1PhaseFlip = b % 2 == 0;
        p.cab1Delay = (float) (b % 3);
        p.shortRoomMix = (float) (b % 4) / 4.0f;
        p.tabBypassAmp = b % 13 == 12;
        p.sagAmount = b % 2 == 0 ? 6.0f : 0.0f;
        // setParameters is called explicitly as well as through processBlock, so both paths are
        // checked for allocations.
        chain.setParameters (p, sampleRate);
        processBlock (chain, signal.data() + b * blockSize, blockSize, p);
    }
    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_TRUE (testsignals::allFinite (signal.data(), (int) signal.size()));
}

//==============================================================================
namespace
{
/** What a chain went through before it plays the settings of the test. */
enum class Before
{
    // First settings are the test's own, but at 44.1 kHz; setParameters then brings in the test
    // rate without a new prepare.
    rateChangeWithTheSettings,
    // Same first settings at 44.1 kHz, then prepare is called again at the test rate.
    prepareAtAnotherRate,
    // Other settings at the test rate, then reset before the test settings.
    reset,
    // Other settings at the test rate, then the test settings with no reset.
    otherSettings
};

struct DesignCase
{
    const char* name;
    bool amp7170;
    Before before;
};

class AmpChainDesigns : public ::testing::TestWithParam<DesignCase>
{
};

// Flips the channel, power amp and bright, and moves tone, presence, depth and the input
// high-pass, so every design differs from the one being checked.
ParameterSnapshot otherSettings (ParameterSnapshot p)
{
    p.channelSwitch = ! p.channelSwitch;
    p.ampPresence = 9.0f;
    p.ampDepth = 1.5f;
    p.ampBass = 8.0f;
    p.ampTreble = 2.0f;
    p.ampPowerAmp6L6 = ! p.ampPowerAmp6L6;
    p.ampBright = ! p.ampBright;
    p.hpfInputNew = 90.0f;
    return p;
}

/** Runs n samples of silence through the chain, in blocks of 64. */
void runSilence (AmpChain& chain, int n, const ParameterSnapshot& p)
{
    std::vector<float> silence ((size_t) n, 0.0f);
    run (chain, silence, p, 64);
}
} // namespace

// The filters a chain designs depend on its settings and its rate alone, never on the designs it
// kept from before: after any history a chain designs what a new one would.
TEST_P (AmpChainDesigns, DependOnlyOnTheSettingsAndTheRate)
{
    auto p = defaults();
    p.channelSwitch = GetParam().amp7170;
    const auto before = GetParam().before;

    // A change of rate alone, or of settings alone.
    const auto rateChange = before == Before::rateChangeWithTheSettings || before == Before::prepareAtAnotherRate;
    // The rate-change cases start with the test settings at 44.1 kHz; the others start with
    // different settings at the test rate.
    const auto first = rateChange ? p : otherSettings (p);
    const auto firstRate = rateChange ? 44100.0 : sampleRate;

    AmpChain chain;
    chain.prepare ({firstRate, 64, 1});
    chain.setParameters (first, firstRate);
    // 4096 samples of silence so the first settings produce their designs before the history step.
    runSilence (chain, 4096, first);

    if (before == Before::prepareAtAnotherRate)
        chain.prepare ({sampleRate, 64, 1});
    if (before == Before::reset)
        chain.reset();
    chain.setParameters (p, sampleRate);
    runSilence (chain, 8192, p);

    AmpChain fresh;
    fresh.prepare ({sampleRate, 64, 1});
    fresh.setParameters (p, sampleRate);
    runSilence (fresh, 8192, p);

    // Only the designs of the channel under test are compared.
    const auto expected = Access::designs (fresh, p.channelSwitch), actual = Access::designs (chain, p.channelSwitch);
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Within the tolerance of the tone and presence designs, which skip moves below 1e-4.
        SCOPED_TRACE ("filter " + std::to_string (i));
        EXPECT_NEAR (actual[i].b0, expected[i].b0, 1.0e-4f);
        EXPECT_NEAR (actual[i].b1, expected[i].b1, 1.0e-4f);
        EXPECT_NEAR (actual[i].b2, expected[i].b2, 1.0e-4f);
        EXPECT_NEAR (actual[i].a1, expected[i].a1, 1.0e-4f);
        EXPECT_NEAR (actual[i].a2, expected[i].a2, 1.0e-4f);
    }
}

// Both channels under each of the four histories: eight cases.
INSTANTIATE_TEST_SUITE_P (Histories,
                          AmpChainDesigns,
                          ::testing::Values (DesignCase{"sevenSeventyAfterARateChangeWithTheSettings", true, Before::rateChangeWithTheSettings},
                                             DesignCase{"gleanAfterARateChangeWithTheSettings", false, Before::rateChangeWithTheSettings},
                                             DesignCase{"sevenSeventyPreparedAgainAtAnotherRate", true, Before::prepareAtAnotherRate},
                                             DesignCase{"gleanPreparedAgainAtAnotherRate", false, Before::prepareAtAnotherRate},
                                             DesignCase{"sevenSeventyAfterAReset", true, Before::reset},
                                             DesignCase{"gleanAfterAReset", false, Before::reset},
                                             DesignCase{"sevenSeventyAfterOtherSettings", true, Before::otherSettings},
                                             DesignCase{"gleanAfterOtherSettings", false, Before::otherSettings}),
                          [] (const auto& info) { return std::string (info.param.name); });

class AmpChainLowSampleRate : public ::testing::TestWithParam<double>
{
};

// Every fixed design stays below Nyquist: at 24 kHz and below the 7170's 12 kHz shelf would
// otherwise be unstable and the output would run away.
TEST_P (AmpChainLowSampleRate, SevenSeventyStaysBounded)
{
    const auto fs = GetParam();
    auto p = defaults();
    AmpChain chain;
    chain.prepare ({ fs, (juce::uint32) blockSize, 1 });
    chain.setParameters (p, fs);
    // The chain is prepared directly rather than through the helper, so the cab slots are loaded
    // here.
    chain.resetCabSlots (p.cab1Index, p.cab2Index);

    // Two seconds of noise at 0.5 with seed 5.
    auto signal = testsignals::noise ((int) fs * 2, 5, 0.5f);
    run (chain, signal, p);

    EXPECT_TRUE (testsignals::allFinite (signal.data(), (int) signal.size()));
    // Only the second second is bounded, after start-up; an unstable filter would keep growing
    // instead.
    EXPECT_LT (testsignals::peak (signal.data() + (int) fs, (int) fs), 10.0f);
}

// Names each case by its integer rate.
INSTANTIATE_TEST_SUITE_P (Rates, AmpChainLowSampleRate, ::testing::Values (22050.0, 24000.0), [] (const auto& info) {
    return std::to_string ((int) info.param);
});
