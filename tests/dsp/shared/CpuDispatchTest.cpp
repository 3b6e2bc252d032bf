#include "dsp/shared/CpuDispatch.h"

#include "support/ChildProgram.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace
{
// A call from a dispatched function returns into the build of it that runs.
[[gnu::noinline]] std::uintptr_t returnAddress() noexcept
{
    return reinterpret_cast<std::uintptr_t> (__builtin_return_address (0));
}

/** Where the running build of a dispatched function lies, relative to other code of this
    program: the same in every run of it that runs the same build. */
GALDREN_DISPATCHED std::intptr_t dispatchedCodeOffset() noexcept
{
    return static_cast<std::intptr_t> (returnAddress() - reinterpret_cast<std::uintptr_t> (&returnAddress));
}

struct ChildReport
{
    juce::String codeOffset, libraryMaths, wideBuilds;
};

/** What a run of this program with the environment changed prints of itself. */
ChildReport runChild (const juce::StringArray& environmentChange)
{
    juce::StringArray command { "env" };
    command.addArray (environmentChange);
    command.addArray ({ juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                        "--gtest_also_run_disabled_tests",
                        "--gtest_filter=CpuDispatch.DISABLED_PrintsWhichBuildsRun" });
    const auto report = runTool (command);
    EXPECT_EQ (report.exitCode, 0) << report.output;
    const auto line = [&report] (const char* name) { return report.output.fromFirstOccurrenceOf (name, false, false).upToFirstOccurrenceOf ("\n", false, false); };
    return { line ("dispatched code at "), line ("library maths "), line ("wide builds ") };
}
} // namespace

// Runs in the children of the test below only.
TEST (CpuDispatch, DISABLED_PrintsWhichBuildsRun)
{
    std::printf ("dispatched code at %td\n", dispatchedCodeOffset());
    std::printf ("library maths %d\n", static_cast<int> (CpuDispatch::libraryMaths()));
    std::printf ("wide builds %d\n", CpuDispatch::runsX86_64_v3Builds() ? 1 : 0);
}

// The C library's switch that hides AVX2 and FMA from it moves the dispatched functions to
// other code, the kernels to the library's baseline maths and the batches to the baseline's
// lanes; a run without it runs what this one runs, the x86-64-v3 builds.
TEST (CpuDispatch, HidingAvx2AndFmaFromTheLibraryRunsTheBaselineBuilds)
{
    if (GALDREN_DISPATCHED_BUILDS == 1 || CpuDispatch::libraryMaths() != CpuDispatch::LibraryMaths::fma)
        GTEST_SKIP() << "one build only, or the C library runs its baseline maths here already";

    const auto as = runChild ({ "-u", "GLIBC_TUNABLES" });
    const auto hidden = runChild ({ GALDREN_BASELINE_CPU_ENVIRONMENT });

    EXPECT_EQ (as.codeOffset, juce::String (dispatchedCodeOffset()));
    EXPECT_EQ (as.libraryMaths, juce::String (static_cast<int> (CpuDispatch::LibraryMaths::fma)));
    EXPECT_EQ (as.wideBuilds, "1");
    EXPECT_NE (hidden.codeOffset, as.codeOffset);
    EXPECT_EQ (hidden.libraryMaths, juce::String (static_cast<int> (CpuDispatch::LibraryMaths::baseline)));
    EXPECT_EQ (hidden.wideBuilds, "0");
}
