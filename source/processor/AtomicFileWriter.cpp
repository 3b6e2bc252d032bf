/*
 * Writes a file so that the target holds either its old contents or all the new bytes. write
 * checks the target, fills a hidden temporary sibling file and then renames it over or onto the
 * target; the buffer and string overloads feed the raw-byte one. On POSIX the data and then the
 * folder are synced to disk, and a keep request uses a rename that refuses an existing name, so
 * the existence check and the write happen in one step; errno values become short reasons through
 * reasonFor. Any failure removes the temporary file.
 */
#include "AtomicFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
constexpr const char* temporaryMarker = "_temp";

using Result = AtomicFileWriter::Result;

Result failureFromErrno()
{
    return Result::failure (AtomicFileWriter::reasonFor (errno));
}

juce::File temporaryFileFor (const juce::File& target)
{
    const auto stamp = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()).paddedLeft ('0', 16);
    // "Lead.hux" becomes ".Lead_temp" plus 16 hex digits plus ".hux": the leading dot hides it,
    // and the random stamp keeps concurrent writers apart.
    return target.getSiblingFile ("." + target.getFileNameWithoutExtension() + temporaryMarker + stamp + target.getFileExtension());
}

#if ! JUCE_WINDOWS
/** Writes every byte, retrying short writes until the system names its error. */
bool writeWhole (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        // A write cut short by a signal is retried.
        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
        {
            // A write that takes no bytes would loop forever, so it is reported as a full disk.
            if (written == 0)
                errno = ENOSPC;

            return false;
        }

        data += written;
        size -= (size_t) written;
    }

    return true;
}

/** Fills the temporary file and puts it on the disk; errno tells why when false. */
bool fillTemporary (const juce::File& temporary, const void* data, size_t size)
{
    // O_EXCL makes the open fail instead of reusing a file that already has the temporary name.
    const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);

    if (fd < 0)
        return false;

    struct stat info {};
    auto ok = writeWhole (fd, static_cast<const char*> (data), size) && ::fsync (fd) == 0;

    // A size that differs from the bytes written after fsync counts as an I/O error.
    if (ok && (::fstat (fd, &info) != 0 || info.st_size != (off_t) size))
    {
        errno = EIO;
        ok = false;
    }

    // close may overwrite errno, so the earlier error is kept; a close failure only counts when
    // everything before it succeeded.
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
        // Linking fails when the name exists; the temporary's own name is then removed.
        if (::link (from, to) == 0)
        {
            ::unlink (from);
            return { Result::Outcome::written, {} };
        }
    }

    // Both the rename and the link set EEXIST when the target exists.
    if (errno == EEXIST)
        return { Result::Outcome::alreadyExists, "A file of that name already exists." };

    return failureFromErrno();
}

void syncFolder (const juce::File& folder)
{
    // Syncing the folder makes the rename itself durable, not just the file's data.
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}
#endif
} // namespace

Result AtomicFileWriter::write (const juce::File& target, const void* data, size_t size, Existing existing)
{
    if (target == juce::File())
        return Result::failure ("The file has no name.");

    if (target.isDirectory())
        return Result::failure (reasonFor (EISDIR));

    // An early check spares writing a temporary file for a name already taken.
    if (existing == Existing::keep && target.exists())
        return { Result::Outcome::alreadyExists, "A file of that name already exists." };

    const auto temporary = temporaryFileFor (target);

#if JUCE_WINDOWS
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

    // Checked again just before the move, as the target may have appeared while the temporary was
    // written.
    if (temporary.getSize() != (juce::int64) size || (existing == Existing::keep && target.exists()) || ! temporary.moveFileTo (target))
    {
        temporary.deleteFile();
        return Result::failure ("The file could not be written.");
    }

    return { Result::Outcome::written, {} };
#else
    if (! fillTemporary (temporary, data, size))
    {
        const auto result = failureFromErrno();
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return result;
    }

    Result result { Result::Outcome::written, {} };

    if (existing == Existing::keep)
        result = renameWithoutReplacing (temporary, target);
    else if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        result = failureFromErrno();

    // Only a successful rename syncs the folder; otherwise the temporary is removed.
    if (result.wasWritten())
        syncFolder (target.getParentDirectory());
    else
        ::unlink (temporary.getFullPathName().toRawUTF8());

    return result;
#endif
}

Result AtomicFileWriter::write (const juce::File& target, const juce::MemoryBlock& bytes, Existing existing)
{
    return write (target, bytes.getData(), bytes.getSize(), existing);
}

Result AtomicFileWriter::write (const juce::File& target, const juce::String& text, Existing existing)
{
    return write (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), existing);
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
        case ENOTDIR:
            return "The folder does not exist.";
        case EEXIST:
            return "A file has the folder's name.";
        case EISDIR:
            return "A folder has that name.";
        case ENAMETOOLONG:
            return "The name is too long.";
        default:
            // Any other error keeps the system's own message, for example "No such device".
            return "The disk reported an error (" + juce::String (std::strerror (errorNumber)) + ").";
    }
}
