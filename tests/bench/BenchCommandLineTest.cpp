// The benchmark programs and scripts as a user starts them: --help prints the usage and ends
// well, a wrong argument prints it and fails, and bench/compare takes its options in any order.
// Nothing here is timed. Scripts that would install packages or build are left out, and
// bench/compare meets a peer-bench folder whose set-up stops it.
#include "support/ChildProgram.h"

#include <gtest/gtest.h>

namespace
{
// Root of the bench sources; the cases below append "/standalone-cpu", "/peer/run" and "/compare"
// to it so that those scripts run directly rather than through a build target.
const juce::String benchFolder (GALDREN_BENCH_SOURCE_DIR);

// One program's full command line and the exit code it must end with; name only labels the case in
// gtest output.
struct CommandLineCase
{
    const char* name;
    juce::StringArray command;
    int exitCode;
};

// gtest prints a case by its name instead of dumping its bytes when an expectation fails.
void PrintTo (const CommandLineCase& c, std::ostream* out)
{
    *out << c.name;
}

// Counts "usage:" in any letter case, each search starting one character after the last hit:
// "Usage: x\nusage: y" gives 2, and output with no usage gives 0.
int usageCount (const juce::String& output)
{
    int count = 0;
    for (auto at = output.indexOfIgnoreCase ("usage:"); at >= 0; at = output.indexOfIgnoreCase (at + 1, "usage:"))
        ++count;
    return count;
}

class BenchCommandLine : public testing::TestWithParam<CommandLineCase>
{
};
} // namespace

// Both help and wrong arguments must print the usage exactly once, so a program that prints it
// twice or not at all fails, whatever its exit code.
TEST_P (BenchCommandLine, PrintsTheUsageOnceAndEndsAsAsked)
{
    const auto result = runTool (GetParam().command);

    EXPECT_EQ (result.exitCode, GetParam().exitCode) << result.output;
    EXPECT_EQ (usageCount (result.output), 1) << result.output;
}

// Help requests expect 0 and wrong arguments expect 2, except reverbTail's wrong argument, which
// expects 1; riffPlayerWrong passes no argument at all.
INSTANTIATE_TEST_SUITE_P (Programs,
                          BenchCommandLine,
                          testing::Values (CommandLineCase { "benchHelp", { GALDREN_BENCH_PROGRAM, "--help" }, 0 },
                                           CommandLineCase { "benchUnknownOption", { GALDREN_BENCH_PROGRAM, "--fast", "1" }, 2 },
                                           CommandLineCase { "benchMissingValue", { GALDREN_BENCH_PROGRAM, "--block" }, 2 },
                                           CommandLineCase { "soundCheckHelp", { GALDREN_SOUND_CHECK_PROGRAM, "--help" }, 0 },
                                           CommandLineCase { "soundCheckWrong", { GALDREN_SOUND_CHECK_PROGRAM, "check" }, 2 },
                                           CommandLineCase { "tunerBenchHelp", { GALDREN_TUNER_BENCH_PROGRAM, "--help" }, 0 },
                                           CommandLineCase { "tunerBenchWrong", { GALDREN_TUNER_BENCH_PROGRAM, "--fast" }, 2 },
                                           CommandLineCase { "reverbTailHelp", { GALDREN_REVERB_TAIL_PROGRAM, "--help" }, 0 },
                                           CommandLineCase { "reverbTailWrong", { GALDREN_REVERB_TAIL_PROGRAM, "decay" }, 1 },
                                           CommandLineCase { "processorsAtRestHelp", { GALDREN_PROCESSORS_AT_REST_PROGRAM, "--help" }, 0 },
                                           CommandLineCase { "processorsAtRestWrong", { GALDREN_PROCESSORS_AT_REST_PROGRAM, "--instance", "2" }, 2 },
                                           CommandLineCase { "presetMenuHelp", { GALDREN_PRESET_MENU_BENCH_PROGRAM, "--help" }, 0 },
                                           CommandLineCase { "presetMenuWrong", { GALDREN_PRESET_MENU_BENCH_PROGRAM, "many" }, 2 },
                                           CommandLineCase { "documentsHelp", { GALDREN_DOCUMENTS_BENCH_PROGRAM, "--help" }, 0 },
                                           CommandLineCase { "documentsWrong", { GALDREN_DOCUMENTS_BENCH_PROGRAM, "host" }, 2 },
                                           CommandLineCase { "riffPlayerHelp", { GALDREN_RIFF_PLAYER_PROGRAM, "--help" }, 0 },
                                           CommandLineCase { "riffPlayerWrong", { GALDREN_RIFF_PLAYER_PROGRAM }, 2 },
                                           CommandLineCase { "standaloneCpuHelp", { benchFolder + "/standalone-cpu", "--help" }, 0 },
                                           CommandLineCase { "standaloneCpuWrong", { benchFolder + "/standalone-cpu", "still" }, 2 },
                                           CommandLineCase { "peerRunHelp", { benchFolder + "/peer/run", "--help" }, 0 },
                                           CommandLineCase { "peerRunWrong", { benchFolder + "/peer/run", "many" }, 2 }),
                          [] (const testing::TestParamInfo<CommandLineCase>& info) { return std::string (info.param.name); });

namespace
{
// The exit code the fake peer set-up script ends with, and the default a CompareCase expects:
// seeing 3 means compare parsed its arguments and went on to run the peer's set-up.
constexpr int setUpReached = 3;

// Arguments for bench/compare, where "KEPT" stands for the kept folder's path; setupName and
// runName are the file names the peer folder's scripts get.
struct CompareCase
{
    const char* name;
    juce::StringArray arguments;
    int exitCode = setUpReached;
    const char* setupName = "setup";
    const char* runName = "run";
};

void PrintTo (const CompareCase& c, std::ostream* out)
{
    *out << c.name;
}

/** A peer-bench folder whose set-up stops the comparison with its own exit code and line:
    reaching it shows that bench/compare took its arguments and found the peer. */
class BenchCompareArguments : public testing::TestWithParam<CompareCase>
{
protected:
    // TemporaryFile only picks a path, so the peer and work folders are created here; the set-up
    // script echoes a marker line and exits with setUpReached, and the run script only sets CHAIN.
    // Both are written with "\n" line ends and no Unicode header.
    void SetUp() override
    {
        ASSERT_TRUE (peer.getFile().createDirectory());
        ASSERT_TRUE (work.getFile().createDirectory());
        ASSERT_TRUE (peer.getFile().getChildFile (GetParam().setupName).replaceWithText ("echo peer set-up reached\nexit " + juce::String (setUpReached) + "\n", false, false, "\n"));
        ASSERT_TRUE (peer.getFile().getChildFile (GetParam().runName).replaceWithText ("CHAIN=\"-p urn:peer\"\n", false, false, "\n"));
    }

    // Deletes all three folders recursively, including kept, which SetUp never creates and which
    // may appear only when a case passes --keep.
    void TearDown() override
    {
        for (auto* folder : { &peer, &work, &kept })
            folder->getFile().deleteRecursively();
    }

    juce::TemporaryFile peer, work, kept;
};
} // namespace

TEST_P (BenchCompareArguments, GoesOnOrStopsAsItsArgumentsAsk)
{
    // env points PEER_BENCH_SRC at the fake peer and PEER_BENCH_DIR at the work folder before
    // starting bench/compare.
    juce::StringArray command { "env",
                                "PEER_BENCH_SRC=" + peer.getFile().getFullPathName(),
                                "PEER_BENCH_DIR=" + work.getFile().getFullPathName(),
                                benchFolder + "/compare" };
    // Each argument is copied with "KEPT" replaced, so { "--keep", "KEPT" } becomes "--keep"
    // followed by the kept folder's full path.
    for (auto argument : GetParam().arguments)
        command.add (argument.replace ("KEPT", kept.getFile().getFullPathName()));

    const auto result = runTool (command);

    EXPECT_EQ (result.exitCode, GetParam().exitCode) << result.output;

    // When the run should reach the set-up, its echoed line proves that the peer script really
    // ran; when it should stop earlier with 0 or 2, the usage must appear once instead.
    if (GetParam().exitCode == setUpReached)
        EXPECT_TRUE (result.output.contains ("peer set-up reached")) << result.output;
    else
        EXPECT_EQ (usageCount (result.output), 1) << result.output;
}

// The same options appear in several orders, with "--keep" before or after the numbers; "--keep"
// with no folder after it, a block size such as "128x" and the unknown "--rounds" each expect 2,
// and "--help" expects 0 even after another option.
INSTANTIATE_TEST_SUITE_P (Orders,
                          BenchCompareArguments,
                          testing::Values (CompareCase { "none", {} },
                                           CompareCase { "roundsAndBlocks", { "2", "64", "128" } },
                                           CompareCase { "baselineKeepRounds", { "--baseline", "--keep", "KEPT", "1", "64" } },
                                           CompareCase { "keepBaselineInstructions", { "--keep", "KEPT", "--baseline", "--instructions", "16" } },
                                           CompareCase { "instructionsThenBaseline", { "--instructions", "--baseline", "32", "64" } },
                                           CompareCase { "blocksFirst", { "16", "32", "--instructions", "--keep", "KEPT", "--baseline" } },
                                           CompareCase { "scriptsNamedWithSh", { "1", "128" }, setUpReached, "setup.sh", "run.sh" },
                                           CompareCase { "helpAmongOthers", { "--instructions", "--help" }, 0 },
                                           CompareCase { "keepWithoutFolder", { "128", "--keep" }, 2 },
                                           CompareCase { "notABlock", { "--instructions", "128x" }, 2 },
                                           CompareCase { "unknownOption", { "--rounds", "3" }, 2 }),
                          [] (const testing::TestParamInfo<CompareCase>& info) { return std::string (info.param.name); });
