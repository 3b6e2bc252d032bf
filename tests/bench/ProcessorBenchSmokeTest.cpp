#include "ProcessorBench.h"

#include <gtest/gtest.h>

namespace
{
struct SmokeCase
{
    BenchScenario scenario;
    BenchLayout layout;
    const char* name;
};

void PrintTo (const SmokeCase& smokeCase, std::ostream* out)
{
    *out << smokeCase.name;
}

class ProcessorBenchSmoke : public testing::TestWithParam<SmokeCase>
{
};
} // namespace

// One second of each scenario through the benchmark itself: nothing allocates inside
// processBlock and every output sample is finite. Timings are printed by the benchmark only.
TEST_P (ProcessorBenchSmoke, RendersWithoutAllocationsOrNonFiniteOutput)
{
    BenchSettings settings;
    settings.scenario = GetParam().scenario;
    settings.layout = GetParam().layout;
    settings.blockSize = 128;

    const auto result = runProcessorBench (settings, makePluckedRiff (settings.sampleRate, 1.0));

    EXPECT_EQ (result.allocations, 0u);
    EXPECT_EQ (result.nonFinite, 0);
    EXPECT_EQ (result.tunerRan, settings.scenario != BenchScenario::defaults);
}

INSTANTIATE_TEST_SUITE_P (Scenarios,
                          ProcessorBenchSmoke,
                          testing::Values (SmokeCase { BenchScenario::defaults, BenchLayout::stereo, "defaults" },
                                           SmokeCase { BenchScenario::allOn, BenchLayout::stereo, "allOn" },
                                           SmokeCase { BenchScenario::allOn, BenchLayout::monoToStereo, "allOnMonoToStereo" },
                                           SmokeCase { BenchScenario::allOn, BenchLayout::mono, "allOnMono" },
                                           SmokeCase { BenchScenario::automation, BenchLayout::stereo, "automation" },
                                           SmokeCase { BenchScenario::irSwitch, BenchLayout::stereo, "irSwitch" }),
                          [] (const testing::TestParamInfo<SmokeCase>& info) { return std::string (info.param.name); });
