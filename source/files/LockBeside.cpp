/*
 * Takes an exclusive flock on "<name>.lock" by retrying a non-blocking flock every half
 * millisecond until it is held, unsupported, failed or past the deadline. On Windows it reports
 * held without locking, and closing the descriptor lets the lock go.
 */
#include "LockBeside.h"

#include <cerrno>
#include <chrono>
#include <thread>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

LockBeside::LockBeside (const juce::File& file, int maxWaitMs)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (file, maxWaitMs);
    current = State::held;
#else
    const auto path = file.getSiblingFile (file.getFileName() + ".lock").getFullPathName();
    // O_NOFOLLOW refuses a link in the lock file's place, and O_NONBLOCK keeps a FIFO there from
    // blocking the open; the mode check below then refuses anything but a regular file.
    fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    struct stat info {};

    if (fd < 0 || ::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        // A descriptor that opened on something other than a regular file reports EINVAL, and
        // stays open until the destructor closes it.
        error = fd < 0 ? errno : EINVAL;
        return;
    }

    // Polled rather than waited for, as a blocking flock has no time limit; often, as a program
    // saving again and again lets go only for a moment between its saves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (maxWaitMs);

    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            current = State::held;
            return;
        }

        const auto why = errno;

        if (why == EINTR)
            continue;

        if (isUnsupportedError (why))
        {
            current = State::unsupported;
            return;
        }

        // Any other error fails at once; only EWOULDBLOCK, meaning another holder, is waited out.
        if (why != EWOULDBLOCK)
        {
            error = why;
            return;
        }

        const auto now = std::chrono::steady_clock::now();

        if (now >= deadline)
        {
            current = State::busy;
            return;
        }

        std::this_thread::sleep_for (std::chrono::microseconds (500));
    }
#endif
}

LockBeside::~LockBeside()
{
#if ! JUCE_WINDOWS
    if (fd >= 0)
        ::close (fd);
#endif
}

bool LockBeside::isUnsupportedError (int errorNumber) noexcept
{
#if JUCE_WINDOWS
    juce::ignoreUnused (errorNumber);
    return false;
#else
    return errorNumber == ENOLCK || errorNumber == EOPNOTSUPP || errorNumber == EINVAL;
#endif
}
