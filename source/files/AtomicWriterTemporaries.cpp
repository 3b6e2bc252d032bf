#include "AtomicWriterTemporaries.h"

#include "LockBeside.h"

#include <ctime>
#include <filesystem>
#include <random>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
const juce::String marker ("_temp");
const juce::String hexDigits ("0123456789abcdef");
constexpr int stampLength = 16;
constexpr size_t maxStemBytes = 32;
constexpr size_t maxExtensionBytes = 16;

/** The longest start of text that takes at most maxBytes bytes of UTF-8, cut between characters. */
juce::String leadingBytes (const juce::String& text, size_t maxBytes)
{
    const auto start = text.getCharPointer();
    auto end = start;

    while (! end.isEmpty())
    {
        auto next = end;
        ++next;

        if ((size_t) (next.getAddress() - start.getAddress()) > maxBytes)
            break;

        end = next;
    }

    return juce::String (start, end);
}

#if ! JUCE_WINDOWS
bool untouchedLongEnough (const struct stat& info)
{
    return std::time (nullptr) - info.st_mtime >= AtomicWriterTemporaries::staleAfterSeconds;
}

/** True when no writer holds the file's lock; where the file system has no locks, none can. */
bool noWriterHolds (int fd)
{
    if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
        return true;

    return LockBeside::isUnsupportedError (errno);
}
#endif
} // namespace

juce::File AtomicWriterTemporaries::fileFor (const juce::File& target)
{
    // The system's generator, not JUCE's shared one: writers on two threads that read its state
    // at once would draw the same stamp.
    std::random_device device;
    const auto number = ((juce::uint64) device() << 32) | (juce::uint64) device();
    const auto stamp = juce::String::toHexString ((juce::int64) number).paddedLeft ('0', stampLength);
    return target.getSiblingFile ("." + leadingBytes (target.getFileNameWithoutExtension(), maxStemBytes) + marker + stamp
                                  + leadingBytes (target.getFileExtension(), maxExtensionBytes));
}

bool AtomicWriterTemporaries::isTemporaryName (const juce::String& fileName)
{
    if (! fileName.startsWithChar ('.'))
        return false;

    // The stem may hold the marker too: "Lead_temp 2".
    for (auto at = fileName.indexOf (1, marker); at >= 0; at = fileName.indexOf (at + 1, marker))
    {
        const auto stampStart = at + marker.length();
        const auto stamp = fileName.substring (stampStart, stampStart + stampLength);
        const auto extension = fileName.substring (stampStart + stampLength);

        if (stamp.length() == stampLength && stamp.containsOnly (hexDigits)
            && (extension.isEmpty() || extension.lastIndexOfChar ('.') == 0))
            return true;
    }

    return false;
}

void AtomicWriterTemporaries::lockWhileWriting (int fileDescriptor)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (fileDescriptor);
#else
    // A new file that no one else has opened: the lock is free, or the file system has none.
    ::flock (fileDescriptor, LOCK_EX | LOCK_NB);
#endif
}

bool AtomicWriterTemporaries::removeIfStale (const juce::File& file)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (file);
    return false;
#else
    if (! isTemporaryName (file.getFileName()))
        return false;

    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat named {};

    if (::lstat (path, &named) != 0 || ! S_ISREG (named.st_mode) || ! untouchedLongEnough (named))
        return false;

    const int fd = ::open (path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
        return false;

    // Still the file that was looked at, still untouched, and no writer holds it.
    struct stat opened {};
    const auto stale = ::fstat (fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino
                       && untouchedLongEnough (opened) && noWriterHolds (fd);
    const auto removed = stale && ::unlink (path) == 0;
    ::close (fd);
    return removed;
#endif
}

void AtomicWriterTemporaries::removeStale (const juce::File& folder)
{
    std::error_code error;

    for (std::filesystem::directory_iterator entry (folder.getFullPathName().toStdString(), error), end; ! error && entry != end; entry.increment (error))
    {
        const auto name = juce::String::fromUTF8 (entry->path().filename().c_str());

        if (name.startsWithChar ('.'))
            removeIfStale (folder.getChildFile (name));
    }
}
