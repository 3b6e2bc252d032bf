#include "AtomicFileWriter.h"

#include "AtomicWriterTemporaries.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
using Result = AtomicFileWriter::Result;

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

#if ! JUCE_WINDOWS
Result failureFromErrno (const juce::File& folder)
{
    return Result::failure (AtomicFileWriter::reasonForFolder (folder, errno));
}

/** What a link holds, as it was written. */
juce::String linkText (const juce::File& link)
{
    char text[4096] {};
    const auto length = ::readlink (link.getFullPathName().toRawUTF8(), text, sizeof (text) - 1);
    return length > 0 ? juce::String::fromUTF8 (text, (int) length) : juce::String();
}

/** The file whose bytes a write of target replaces: target itself, or the file that its link
    leads to; no file, and why, for a link that leads nowhere. */
struct Destination
{
    juce::File file;
    juce::String problem;
};

Destination followLinks (const juce::File& target)
{
    const auto* path = target.getFullPathName().toRawUTF8();
    struct stat info {};

    if (::lstat (path, &info) != 0 || ! S_ISLNK (info.st_mode))
        return { target, {} };

    if (auto* resolved = ::realpath (path, nullptr))
    {
        const juce::File file (juce::String::fromUTF8 (resolved));
        std::free (resolved);

        // Never a device or a pipe: the rename would put a file in its place.
        if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode) && ! S_ISDIR (info.st_mode))
            return { {}, "The file is a link to " + quoted (linkText (target)) + ", which is not a file." };

        return { file, {} };
    }

    const auto error = errno;

    if (error == ELOOP)
        return { {}, "The file is a link that leads round in a circle." };

    if (error == ENOENT || error == ENOTDIR)
        return { {}, "The file is a link to " + quoted (linkText (target)) + ", which is not there." };

    return { {}, "The file is a link that cannot be followed (" + juce::String (std::strerror (error)) + ")." };
}

/** Writes every byte, retrying short writes until the system names its error. */
bool writeWhole (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
        {
            if (written == 0)
                errno = ENOSPC;

            return false;
        }

        data += written;
        size -= (size_t) written;
    }

    return true;
}

/** Creates a fresh temporary file beside file, open for writing and locked: its descriptor, or
    -1 with errno set. A private file's replacement is as private from its creation on. */
int createTemporary (const juce::File& file, const std::optional<struct stat>& replaced, juce::File& temporary)
{
    const mode_t mode = replaced.has_value() ? (replaced->st_mode & 0777) : 0666;

    // A name that another writer took at the same moment is passed over.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        temporary = AtomicWriterTemporaries::fileFor (file);
        const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);

        if (fd >= 0)
        {
            AtomicWriterTemporaries::lockWhileWriting (fd);
            return fd;
        }

        if (errno != EEXIST)
            break;
    }

    return -1;
}

/** Fills the temporary file, gives it the mode and owner of the file it replaces when there is
    one, puts it on the disk and closes it; errno tells why when false. */
bool fillTemporary (int fd, const void* data, size_t size, const std::optional<struct stat>& replaced)
{
    if (replaced.has_value())
    {
        // The owner only where the process may give it; the mode after it, as a change of owner
        // clears the set-id bits. A file system that keeps neither refuses them harmlessly.
        [[maybe_unused]] const auto ownerKept = ::fchown (fd, replaced->st_uid, replaced->st_gid) == 0;
        [[maybe_unused]] const auto modeKept = ::fchmod (fd, replaced->st_mode & 07777) == 0;
    }

    struct stat info {};
    auto ok = writeWhole (fd, static_cast<const char*> (data), size) && ::fsync (fd) == 0;

    if (ok && (::fstat (fd, &info) != 0 || info.st_size != (off_t) size))
    {
        errno = EIO;
        ok = false;
    }

    const auto savedError = errno;

    if (::close (fd) != 0 && ok)
        return false;

    errno = savedError;
    return ok;
}

/** Gives the temporary file the target's name unless a file holds it already. */
Result renameWithoutReplacing (const juce::File& temporary, const juce::File& target)
{
    const auto from = temporary.getFullPathName().toRawUTF8();
    const auto to = target.getFullPathName().toRawUTF8();

    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return { Result::Outcome::written, {} };

    // File systems without the flag: a hard link also fails on an existing name.
    if (errno == EINVAL || errno == ENOSYS)
    {
        if (::link (from, to) == 0)
        {
            ::unlink (from);
            return { Result::Outcome::written, {} };
        }
    }

    if (errno == EEXIST)
        return { Result::Outcome::alreadyExists, "A file of that name already exists." };

    return failureFromErrno (target.getParentDirectory());
}

void syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}
#endif
} // namespace

Result AtomicFileWriter::write (const juce::File& target, const void* data, size_t size, Existing existing, Links links)
{
    if (target == juce::File())
        return Result::failure ("The file has no name.");

#if JUCE_WINDOWS
    juce::ignoreUnused (links);

    if (target.isDirectory())
        return Result::failure (reasonFor (EISDIR));

    if (existing == Existing::keep && target.exists())
        return { Result::Outcome::alreadyExists, "A file of that name already exists." };

    const auto temporary = AtomicWriterTemporaries::fileFor (target);

    {
        juce::FileOutputStream stream (temporary);

        if (! stream.openedOk() || ! stream.write (data, size))
        {
            temporary.deleteFile();
            return Result::failure ("The file could not be written.");
        }

        stream.flush();

        if (stream.getStatus().failed() || stream.getPosition() != (juce::int64) size)
        {
            temporary.deleteFile();
            return Result::failure ("The file could not be written.");
        }
    }

    if (temporary.getSize() != (juce::int64) size || (existing == Existing::keep && target.exists()) || ! temporary.moveFileTo (target))
    {
        temporary.deleteFile();
        return Result::failure ("The file could not be written.");
    }

    return { Result::Outcome::written, {} };
#else
    const auto destination = links == Links::followed ? followLinks (target) : Destination { target, {} };

    if (destination.problem.isNotEmpty())
        return Result::failure (destination.problem);

    const auto& file = destination.file;
    const auto folder = file.getParentDirectory();

    // Of the name itself: a followed link is resolved already, a replaced one is no file to keep.
    struct stat named {};
    const auto isNamed = ::lstat (file.getFullPathName().toRawUTF8(), &named) == 0;

    if (isNamed && S_ISDIR (named.st_mode))
        return Result::failure (reasonFor (EISDIR));

    if (existing == Existing::keep && isNamed)
        return { Result::Outcome::alreadyExists, "A file of that name already exists." };

    std::optional<struct stat> replaced;

    if (isNamed && S_ISREG (named.st_mode))
        replaced = named;

    AtomicWriterTemporaries::removeStale (folder);

    // Where earlier versions wrote beside the link.
    if (target.getParentDirectory() != folder)
        AtomicWriterTemporaries::removeStale (target.getParentDirectory());

    juce::File temporary;
    const auto fd = createTemporary (file, replaced, temporary);

    if (fd < 0)
        return failureFromErrno (folder);

    if (! fillTemporary (fd, data, size, replaced))
    {
        const auto result = failureFromErrno (folder);
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return result;
    }

    Result result { Result::Outcome::written, {} };

    if (existing == Existing::keep)
        result = renameWithoutReplacing (temporary, file);
    else if (::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        result = failureFromErrno (folder);

    if (result.wasWritten())
        syncFolder (folder);
    else
        ::unlink (temporary.getFullPathName().toRawUTF8());

    return result;
#endif
}

Result AtomicFileWriter::write (const juce::File& target, const juce::MemoryBlock& bytes, Existing existing, Links links)
{
    return write (target, bytes.getData(), bytes.getSize(), existing, links);
}

Result AtomicFileWriter::write (const juce::File& target, const juce::String& text, Existing existing, Links links)
{
    return write (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), existing, links);
}

bool AtomicFileWriter::fitsFileName (const juce::String& fileName)
{
    return fileName.getNumBytesAsUTF8() <= maxFileNameBytes;
}

juce::String AtomicFileWriter::reasonFor (int errorNumber)
{
    switch (errorNumber)
    {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG:
            return "The disk is full.";
        case EROFS:
        case EACCES:
        case EPERM:
            return "The folder is read-only.";
        case ENOENT:
            return "The folder does not exist.";
        case EEXIST:
        case ENOTDIR:
            return "A file has the folder's name.";
        case ELOOP:
            return "The folder cannot be reached: a link on its way leads round in a circle.";
        case EISDIR:
            return "A folder has that name.";
        case ENAMETOOLONG:
            return "The name is too long.";
        default:
            return "The disk reported an error (" + juce::String (std::strerror (errorNumber)) + ").";
    }
}

juce::String AtomicFileWriter::reasonForFolder (const juce::File& folder, int errorNumber)
{
#if ! JUCE_WINDOWS
    if (errorNumber == ENOTDIR || errorNumber == ELOOP)
    {
        juce::Array<juce::File> path { folder };

        while (path.getFirst().getParentDirectory() != path.getFirst())
            path.insert (0, path.getFirst().getParentDirectory());

        // From the top down, the first folder of the path that is a file or cannot be reached.
        for (const auto& step : path)
        {
            struct stat info {};

            if (::stat (step.getFullPathName().toRawUTF8(), &info) == 0)
            {
                if (S_ISDIR (info.st_mode))
                    continue;

                if (errorNumber == ENOTDIR)
                    return quoted (step.getFileName()) + " is a file, not a folder.";
            }
            else if (errno == ELOOP && errorNumber == ELOOP)
            {
                return "The folder " + quoted (step.getFileName()) + " cannot be reached: its link leads round in a circle.";
            }

            break;
        }
    }
#endif

    return reasonFor (errorNumber);
}

juce::String AtomicFileWriter::whyNotAFolder (const juce::File& folder)
{
#if JUCE_WINDOWS
    return folder.exists() && ! folder.isDirectory() ? reasonFor (ENOTDIR) : juce::String();
#else
    struct stat info {};

    if (::stat (folder.getFullPathName().toRawUTF8(), &info) == 0)
        return S_ISDIR (info.st_mode) ? juce::String() : reasonForFolder (folder, ENOTDIR);

    return errno == ENOENT ? juce::String() : reasonForFolder (folder, errno);
#endif
}
