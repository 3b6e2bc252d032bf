/*
 * Starts helper programs with posix_spawnp and tracks them by process id, reaping them with
 * waitpid so that an exit code is read once and then kept. It also runs short tools to completion
 * under coreutils' timeout, and provides the 10 ms polling loop that waitForExit waits with.
 */
#include "ChildProgram.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

ChildProgram::ChildProgram (const juce::StringArray& arguments, const juce::File& log)
{
    // The strings own the argument text, so they must outlive the spawn call that reads the char
    // pointers into them. argv ends with the null that the exec interface requires.
    std::vector<std::string> storage;
    for (const auto& argument : arguments)
        storage.push_back (argument.toStdString());

    std::vector<char*> argv;
    for (auto& argument : storage)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    const auto output = log == juce::File() ? std::string ("/dev/null") : log.getFullPathName().toStdString();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Output is appended, so several children or runs can share one log. stderr is then duplicated
    // onto this stdout, which is why the open comes first.
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

    if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
}

ChildProgram::~ChildProgram()
{
    terminate();
}

bool ChildProgram::isRunning()
{
    // waitForExit (0) checks once without blocking, because pollUntil tests the condition before
    // the deadline. A child that never started reports false.
    return ! waitForExit (0).has_value() && pid > 0;
}

std::optional<int> ChildProgram::waitForExit (int timeoutMs)
{
    if (exitCode.has_value() || pid <= 0)
        return exitCode;

    pollUntil ([this] {
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) != pid)
            return false;

        // A child ended by a signal reports 128 plus the signal's number, as shells do: SIGKILL
        // gives 137.
        exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        return true;
    },
               timeoutMs);

    return exitCode;
}

void ChildProgram::terminate (int graceMs)
{
    if (pid <= 0 || exitCode.has_value())
        return;

    ::kill (pid, SIGTERM);
    if (! waitForExit (graceMs).has_value())
    {
        ::kill (pid, SIGKILL);
        // This second wait reaps the killed child so that its exit code is recorded.
        waitForExit (graceMs);
    }
}

ToolResult runTool (const juce::StringArray& arguments, int timeoutMs)
{
    // Reading the output blocks until the tool ends, so coreutils' timeout ends it (a stuck
    // "xdotool windowactivate --sync" would otherwise hang the test).
    juce::StringArray command { "timeout", "--kill-after=2", juce::String (timeoutMs / 1000.0, 3) };
    command.addArray (arguments);

    juce::ChildProcess process;
    if (! process.start (command))
        return {};

    auto output = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish (timeoutMs + 5000))
    {
        process.kill();
        return { -1, output };
    }

    return { (int) process.getExitCode(), output };
}

bool pollUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (10);
    }

    return true;
}
