#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
// JUCE's child processes are started without forking (the window system asks child programs for
// its theme and display scale): what they print reaches the streams asked for, and their exit
// code is read back.
TEST (JuceChildProcess, PassesTheStreamsAskedForAndTheExitCode)
{
    const struct
    {
        const char* name;
        int streams;
        const char* output;
    } cases[] = {
        { "stdout", juce::ChildProcess::wantStdOut, "out\n" },
        { "stderr", juce::ChildProcess::wantStdErr, "err\n" },
        { "both", juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr, "out\nerr\n" },
        { "neither", 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray{ "/bin/sh", "-c", "echo out; echo err >&2; exit 3" }, c.streams));
        EXPECT_EQ (child.readAllProcessOutput(), c.output);
        ASSERT_TRUE (child.waitForProcessToFinish (20000));
        EXPECT_EQ (child.getExitCode(), 3u);
    }
}

TEST (JuceChildProcess, FindsProgramsOnThePathAndRefusesMissingOnes)
{
    juce::ChildProcess found;
    ASSERT_TRUE (found.start (juce::StringArray{ "sh", "-c", "echo found" }, juce::ChildProcess::wantStdOut));
    EXPECT_EQ (found.readAllProcessOutput(), "found\n");

    juce::ChildProcess missing;
    EXPECT_FALSE (missing.start ("/nonexistent/galdren-no-such-program"));
}
} // namespace
