#pragma once

#include <juce_core/juce_core.h>

/** An exclusive lock (flock) on "<name>.lock" beside a file, held while this object lives, so
    that programs saving the file one after another each merge into what the last one wrote.
    It waits a bounded time for another program that holds it: a program stuck while holding it
    must not stop this one.

    Any thread; the wait blocks the caller.
*/
class LockBeside
{
public:
    enum class State
    {
        held,
        busy,        // another program held it for the whole wait
        unsupported, // the file system has no locks, so no program can hold one
        failed       // the lock file could not be made or locked: errorNumber() says why
    };

    LockBeside (const juce::File& file, int maxWaitMs);
    ~LockBeside();

    State state() const noexcept { return current; }

    /** The errno of a failed lock, else 0. */
    int errorNumber() const noexcept { return error; }

    /** True for what flock sets on a file system that has no locks; the stale-temporary sweep
        takes these as "no program holds it", as a save does. */
    static bool isUnsupportedError (int errorNumber) noexcept;

private:
    int fd = -1;
    int error = 0;
    State current = State::failed;

    JUCE_DECLARE_NON_COPYABLE (LockBeside)
};
