/*
 * Writes one take file straight through a POSIX descriptor. `write` loops until every byte is
 * accepted and retries on EINTR. On a failed or short write it cuts the file back and seeks back,
 * so the file ends on the last whole write. `setPosition` first checks that the path still names
 * the opened file, and `fail` reports only the first failure through `onFailure`.
 */
#include "RecordingStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace juce::galdren_standalone
{
RecordingStream::RecordingStream (const File& fileToWrite)
    : file (fileToWrite)
{
    // O_TRUNC empties the file, and without O_CREAT a missing file is not made again: its errno
    // lands in openError and fd stays -1, so every later call returns false.
    fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        openError = errno;
}

RecordingStream::~RecordingStream()
{
    // Some file systems report a failed write only here.
    if (fd >= 0 && ::close (fd) != 0 && errno != EINTR)
        fail (errno);
}

bool RecordingStream::setPosition (int64 newPosition)
{
    if (fd < 0)
        return false;

    if (! isStillAtItsPath())
        fail (fileGone);

    if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
    {
        fail (errno);
        return false;
    }

    position = newPosition;
    return true;
}

bool RecordingStream::write (const void* data, size_t numBytes)
{
    if (fd < 0)
        return false;

    const auto* bytes = static_cast<const char*> (data);

    for (size_t done = 0; done < numBytes;)
    {
        const auto result = ::write (fd, bytes + done, numBytes - done);

        if (result > 0)
        {
            done += (size_t) result;
            continue;
        }

        if (result < 0 && errno == EINTR)
            continue;

        // A write returning 0 sets no errno and is reported as ENOSPC. With, say, position 100,
        // end 120 and 30 bytes done, the file is cut back to 120 and the descriptor reseeked to
        // 100.
        fail (result < 0 ? errno : ENOSPC);

        // Take the partial write back: the file ends where it ended, or where this write began.
        if (position + (int64) done > end)
            (void) ::ftruncate (fd, (off_t) jmax (position, end));
        ::lseek (fd, (off_t) position, SEEK_SET);
        return false;
    }

    position += (int64) numBytes;
    end = jmax (end, position);
    return true;
}

void RecordingStream::fail (int failure)
{
    // std::exchange sets failed and returns its old value, so any failure after the first returns
    // here unreported.
    if (std::exchange (failed, true))
        return;

    if (onFailure != nullptr)
        onFailure (failure);
}

bool RecordingStream::isStillAtItsPath() const
{
    struct stat atPath {}, opened {};
    return ::stat (file.getFullPathName().toRawUTF8(), &atPath) == 0 && ::fstat (fd, &opened) == 0 && atPath.st_dev == opened.st_dev && atPath.st_ino == opened.st_ino;
}
} // namespace juce::galdren_standalone
