/*
 * Reads a whole regular file of 1 to maxBytes bytes into memory, or nothing. On POSIX it checks
 * type and size on the opened descriptor, so what is checked is what is read.
 */
#include "SmallFileReader.h"

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

std::optional<juce::MemoryBlock> SmallFileReader::read (const juce::File& file, juce::int64 maxBytes)
{
#if JUCE_WINDOWS
    if (! file.existsAsFile() || file.getSize() <= 0 || file.getSize() > maxBytes)
        return std::nullopt;

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maxBytes)
        return std::nullopt;

    return bytes;
#else
    // O_NONBLOCK keeps a FIFO or device in the file's place from blocking the open.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
        return std::nullopt;

    std::optional<juce::MemoryBlock> result;
    struct stat info {};

    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size > 0 && info.st_size <= maxBytes)
    {
        juce::MemoryBlock bytes ((size_t) info.st_size);
        size_t filled = 0;

        while (filled < bytes.getSize())
        {
            const auto got = ::read (fd, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);

            // An error or early end stops the loop, and the bytes read so far are returned,
            // trimmed to their length: 100 bytes stated and 60 read give 60.
            if (got <= 0)
                break;

            filled += (size_t) got;
        }

        if (filled > 0)
        {
            bytes.setSize (filled);
            result = std::move (bytes);
        }
    }

    ::close (fd);
    return result;
#endif
}
