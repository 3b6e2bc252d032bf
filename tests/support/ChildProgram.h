#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

/** A program the test starts and ends itself (by its process id, never by name). Its output goes
    to a log file, or is discarded. It inherits the test's environment. */
class ChildProgram
{
public:
    explicit ChildProgram (const juce::StringArray& arguments, const juce::File& log = {});
    ~ChildProgram();

    bool started() const noexcept { return pid > 0; }
    bool isRunning();

    /** The exit code once the program has ended within the time; empty while it still runs. */
    std::optional<int> waitForExit (int timeoutMs);

    /** Asks it to end (SIGTERM), and kills it when it has not ended within the grace time. */
    void terminate (int graceMs = 5000);

    pid_t getPid() const noexcept { return pid; }

private:
    pid_t pid = -1;
    std::optional<int> exitCode;

    JUCE_DECLARE_NON_COPYABLE (ChildProgram)
};

/** Runs a short tool to its end; its exit code (non-zero when it could not start or ran past the timeout) and output. */
struct ToolResult
{
    int exitCode = -1;
    juce::String output;
};

ToolResult runTool (const juce::StringArray& arguments, int timeoutMs = 20000);

/** Polls the condition every 10 ms until it holds or the deadline passes; its last value. */
bool pollUntil (const std::function<bool()>& condition, int timeoutMs = 20000);
