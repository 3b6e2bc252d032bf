/*
 * Smoke tests for the processor benchmark harness and its option parsing. Each parameterized case
 * runs one second of a plucked riff through runProcessorBench with its scenario, layout and call
 * pattern. It then checks that almost all of the input was rendered, that processBlock made no
 * allocations, that no sample is non-finite, and whether the tuner ran. The other tests cover
 * three things: whole-list parsing of parameter values, the round trip of call-pattern names,
 * repeatable seeded random calls, and an unknown parameter id that parses but throws only when the
 * run applies it.
 */
#include "ProcessorBench.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace
{
// One instantiation of the smoke test; name gives the gtest test name and the printed value, and
// calls stays value-initialized unless a case spells out a call pattern.
struct SmokeCase
{
    BenchScenario scenario;
    BenchLayout layout;
    const char* name;
    BenchCalls calls = {};
};

// Lets gtest print a failing case by its name instead of a byte dump.
void PrintTo (const SmokeCase& smokeCase, std::ostream* out)
{
    *out << smokeCase.name;
}

class ProcessorBenchSmoke : public testing::TestWithParam<SmokeCase>
{
};
} // namespace

// One second of each scenario through the benchmark itself, in calls of the prepared size and
// shorter: nothing allocates inside processBlock and every output sample is finite. Timings are
// printed by the benchmark only.
TEST_P (ProcessorBenchSmoke, RendersWithoutAllocationsOrNonFiniteOutput)
{
    BenchSettings settings;
    settings.scenario = GetParam().scenario;
    settings.layout = GetParam().layout;
    settings.blockSize = 128;
    settings.calls = GetParam().calls;

    juce::AudioBuffer<float> rendered;
    const auto input = makePluckedRiff (settings.sampleRate, 1.0);
    const auto result = runProcessorBench (settings, input, &rendered);

    // The render may fall short of the input by less than one 128-sample block, but no more.
    EXPECT_GT (rendered.getNumSamples(), (int) input.size() - settings.blockSize);
    EXPECT_EQ (result.allocations, 0u);
    EXPECT_EQ (result.nonFinite, 0);
    // The tuner is expected to run in every scenario except defaults and toneGlide.
    EXPECT_EQ (result.tunerRan, settings.scenario != BenchScenario::defaults && settings.scenario != BenchScenario::toneGlide);
}

// The last two cases cut the render into fixed 48-sample calls and into seeded random calls, both
// shorter than the prepared block.
INSTANTIATE_TEST_SUITE_P (Scenarios,
                          ProcessorBenchSmoke,
                          testing::Values (SmokeCase { BenchScenario::defaults, BenchLayout::stereo, "defaults" },
                                           SmokeCase { BenchScenario::allOn, BenchLayout::stereo, "allOn" },
                                           SmokeCase { BenchScenario::allOn, BenchLayout::monoToStereo, "allOnMonoToStereo" },
                                           SmokeCase { BenchScenario::allOn, BenchLayout::mono, "allOnMono" },
                                           SmokeCase { BenchScenario::automation, BenchLayout::stereo, "automation" },
                                           SmokeCase { BenchScenario::irSwitch, BenchLayout::stereo, "irSwitch" },
                                           SmokeCase { BenchScenario::peerLike, BenchLayout::stereo, "peerLike" },
                                           SmokeCase { BenchScenario::toneGlide, BenchLayout::stereo, "toneGlide" },
                                           SmokeCase { BenchScenario::allOn, BenchLayout::stereo, "allOnShortCalls", { BenchCalls::Kind::fixed, 48, 1 } },
                                           SmokeCase { BenchScenario::irSwitch, BenchLayout::stereo, "irSwitchRandomCalls", { BenchCalls::Kind::random, 0, 3 } }),
                          [] (const testing::TestParamInfo<SmokeCase>& info) { return std::string (info.param.name); });

TEST (BenchParameterValues, TakesWellFormedListsWhole)
{
    struct Case
    {
        const char* list;
        bool accepted;
        size_t count;
    };
    // A list is taken whole or not at all: any malformed entry, even after a valid one as in the
    // last case, rejects the list and stores nothing, so the count is 0. Trailing characters and
    // nan also count as malformed.
    const Case cases[] = {
        { "cab2On=0", true, 1 },
        { "monoStereoMode=1,shortRoomMix=0.25,gateThreshold=-70", true, 3 },
        { "", false, 0 },
        { "cab2On", false, 0 },
        { "=1", false, 0 },
        { "cab2On=", false, 0 },
        { "cab2On=1x", false, 0 },
        { "cab2On=nan", false, 0 },
        { "cab2On=1,shortRoomMix", false, 0 },
    };

    for (const auto& c : cases)
    {
        BenchSettings settings;
        EXPECT_EQ (addParameterValues (settings, c.list), c.accepted) << c.list;
        // Checked on rejection too, which proves no entry of a refused list was kept.
        EXPECT_EQ (settings.parameterValues.size(), c.count) << c.list;
    }
}

TEST (BenchCalls, NamesRoundTripAndNonsenseIsRefused)
{
    // Each accepted name must print back exactly, with a seed for random calls and a length for
    // fixed ones.
    for (const auto* name : { "block", "64", "1", "random:1", "random:4711" })
    {
        const auto calls = callsFromName (name);
        ASSERT_TRUE (calls.has_value()) << name;
        EXPECT_EQ (nameOf (*calls), name);
    }

    // A bare random reads as seed 1.
    EXPECT_EQ (nameOf (*callsFromName ("random")), "random:1");

    // Empty, zero, negative, trailing characters, a missing or non-numeric seed and near-miss
    // words are all refused.
    for (const auto* name : { "", "0", "-5", "64x", "random:", "random:x", "randomly", "blocks" })
        EXPECT_FALSE (callsFromName (name).has_value()) << name;
}

// Random calls are cut the same way each time with the same seed, so runs can be compared.
TEST (BenchCalls, RandomCallsWithOneSeedRenderTheSameEachTime)
{
    BenchSettings settings;
    settings.layout = BenchLayout::mono;
    settings.blockSize = 256;
    settings.calls = { BenchCalls::Kind::random, 0, 9 };

    const auto input = makePluckedRiff (settings.sampleRate, 0.5);
    juce::AudioBuffer<float> first, second;
    runProcessorBench (settings, input, &first);
    runProcessorBench (settings, input, &second);

    ASSERT_EQ (first.getNumSamples(), second.getNumSamples());
    // A bitwise comparison rather than a tolerance: the same seed must give the same cuts and so
    // identical samples; only channel 0 of the mono render is compared.
    EXPECT_EQ (0, std::memcmp (first.getReadPointer (0), second.getReadPointer (0), sizeof (float) * (size_t) first.getNumSamples()));
}

TEST (BenchParameterValues, AnUnknownIdStopsTheRun)
{
    BenchSettings settings;
    // Parsing does not check ids, so this is accepted; the run refuses it by throwing
    // std::invalid_argument.
    ASSERT_TRUE (addParameterValues (settings, "noSuchParameter=1"));
    EXPECT_THROW (runProcessorBench (settings, makePluckedRiff (settings.sampleRate, 0.1)), std::invalid_argument);
}
