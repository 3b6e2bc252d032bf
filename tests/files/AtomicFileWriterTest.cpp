/*
 * Exercises AtomicFileWriter::write against the file system through POSIX calls. The tests cover
 * racing writers under Existing::keep, files versus folders in the way, and symbolic links that
 * are followed or replaced. They also cover kept mode and owner, names at the byte limit,
 * unreachable parent folders and the cleanup of stale hidden temporary files. Each test builds its
 * own scratch folder and checks both the Result (outcome and the exact reason text) and what is
 * left on disk. linkText, makeLink, modeOf and hiddenNames read or make links, modes and hidden
 * entries, and an empty hiddenNames is how a test asserts that no temporary file stayed.
 */
#include "files/AtomicFileWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace
{
using Outcome = AtomicFileWriter::Result::Outcome;

// Fifty rounds, each with a fresh name, so every round is a race for a file that does not exist
// yet.
TEST (AtomicFileWriter, OfTwoWritersRacingForANewNameOneWritesAndTheOtherIsToldItExists)
{
    // The temporary file's unique path is used as the name of a scratch folder.
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    for (int round = 0; round < 50; ++round)
    {
        const auto target = folder.getFile().getChildFile ("Lead " + juce::String (round) + ".hux");
        std::array<AtomicFileWriter::Result, 2> results;
        std::array<juce::String, 2> texts { "first writer", "second writer" };
        std::atomic<int> ready { 0 };

        // Each writer counts itself in, then spins until both are counted, so neither calls write
        // before the other thread is running and the two calls overlap as closely as possible.
        const auto race = [&] (size_t i) {
            ++ready;
            while (ready.load() < 2)
            {
            }
            results[i] = AtomicFileWriter::write (target, texts[i], AtomicFileWriter::Existing::keep);
        };

        // The second writer runs on its own thread while this thread plays the first; the join
        // comes before any result is read.
        std::thread other (race, 1);
        race (0);
        other.join();

        // Exactly one must report written: two would mean one overwrote the other despite keep,
        // none would mean both were refused.
        const auto winners = (int) results[0].wasWritten() + (int) results[1].wasWritten();
        ASSERT_EQ (winners, 1) << "round " << round << " " << results[0].reason << " / " << results[1].reason;
        const auto loser = results[0].wasWritten() ? 1 : 0;
        EXPECT_EQ (results[(size_t) loser].outcome, Outcome::alreadyExists);
        // The file holds the winner's text, so the losing writer changed nothing on disk.
        EXPECT_EQ (target.loadFileAsString(), texts[(size_t) (1 - loser)]);
    }

    // Fifty rounds must leave exactly fifty files; this count includes hidden entries, so a
    // leftover temporary file would raise it.
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 50) << "no temporary file is left";
}

TEST (AtomicFileWriter, ReplacesAFileButNotAFolder)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto target = folder.getFile().getChildFile ("Editor.settings");

    ASSERT_TRUE (target.replaceWithText ("old"));
    // With keep, an existing file is reported as alreadyExists and left alone; called without an
    // Existing argument, write replaces it.
    EXPECT_EQ (AtomicFileWriter::write (target, juce::String ("new"), AtomicFileWriter::Existing::keep).outcome, Outcome::alreadyExists);
    EXPECT_TRUE (AtomicFileWriter::write (target, juce::String ("new")).wasWritten());
    EXPECT_EQ (target.loadFileAsString(), "new");

    const auto folderInTheWay = folder.getFile().getChildFile ("Taken");
    ASSERT_TRUE (folderInTheWay.createDirectory());
    // A folder at the target name is never replaced: write fails with a reason and the folder is
    // still there afterwards.
    const auto result = AtomicFileWriter::write (folderInTheWay, juce::String ("bytes"));
    EXPECT_EQ (result.outcome, Outcome::failed);
    EXPECT_EQ (result.reason, "A folder has that name.");
    EXPECT_TRUE (folderInTheWay.isDirectory());

    // A missing parent folder is not created; write fails and names why.
    const auto missingFolder = folder.getFile().getChildFile ("Gone/x.hux");
    EXPECT_EQ (AtomicFileWriter::write (missingFolder, juce::String ("bytes")).reason, "The folder does not exist.");
}

/** A fresh folder, removed with everything in it (links are removed, not followed). */
struct Folder
{
    // createTempFile only picks an unused path, so the folder is made here; the destructor removes
    // it with everything written inside.
    Folder() { file.createDirectory(); }
    ~Folder() { file.deleteRecursively(); }

    juce::File operator/ (const juce::String& name) const { return file.getChildFile (name); }

    const juce::File file = juce::File::createTempFile ("folder");
};

juce::String linkText (const juce::File& link)
{
    // readlink does not end the text with a zero, so at most one byte less than the buffer is read
    // and the string is built from the returned length; a missing entry or one that is not a link
    // gives an empty string.
    char text[4096] {};
    const auto length = ::readlink (link.getFullPathName().toRawUTF8(), text, sizeof (text) - 1);
    return length < 0 ? juce::String() : juce::String::fromUTF8 (text, (int) length);
}

void makeLink (const juce::File& link, const juce::String& to)
{
    // symlink stores the target text as given, so a relative target is resolved from the link's
    // own folder, not the working directory.
    ASSERT_EQ (::symlink (to.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0) << link.getFullPathName();
}

mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    // stat follows links, so a link reports the mode of what it leads to; the mask keeps the
    // permission, setuid, setgid and sticky bits and drops the file type, and 0 means stat failed.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

/** Names of the hidden files the writer may have left in the folder. */
juce::StringArray hiddenNames (const juce::File& folder)
{
    juce::StringArray names;
    // The wildcard matches only names that begin with a dot, in this folder alone, which is how
    // the writer's temporary files are named.
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
        names.add (file.getFileName());
    return names;
}

struct LinkCase
{
    // Becomes the suffix of each instantiated test's name.
    const char* name;
    /** Makes the link at "Settings/GALDREN.settings" to "Sync/GALDREN.settings". */
    std::function<void (const Folder&)> link;
};

class AtomicFileWriterLinks : public ::testing::TestWithParam<LinkCase>
{
};

// A settings file or preset kept in a synced folder or a dotfile repository is a link to it: the
// write reaches the file the link leads to, and the link stays.
TEST_P (AtomicFileWriterLinks, WriteThroughTheLinkAndKeepIt)
{
    Folder folder;
    (folder / "Settings").createDirectory();
    (folder / "Sync").createDirectory();
    const auto real = folder / "Sync/GALDREN.settings";
    ASSERT_TRUE (real.replaceWithText ("old"));
    // A mode other than what the umask would give, so the check after the write shows that the
    // mode of the file behind the link was kept.
    ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0640), 0);
    const auto link = folder / "Settings/GALDREN.settings";
    GetParam().link (folder);
    const auto linkBefore = linkText (link);
    // An empty text would mean the link was never made.
    ASSERT_TRUE (linkBefore.isNotEmpty());

    // Left by a write of an earlier version, killed: it wrote beside the link.
    const auto leftover = folder / "Settings/.GALDREN_temp0123456789abcdef.settings";
    ASSERT_TRUE (leftover.replaceWithText ("killed"));
    // Named like the writer's temporary files and two hours old, past the hour after which a
    // leftover counts as stale, so the write must clean it up, as the hiddenNames checks below
    // expect.
    ASSERT_TRUE (leftover.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2)));

    // replace runs first and writes through the link; keep then treats the file behind the link as
    // existing and reports alreadyExists.
    for (const auto existing : { AtomicFileWriter::Existing::replace, AtomicFileWriter::Existing::keep })
    {
        const auto result = AtomicFileWriter::write (link, juce::String ("new"), existing);
        EXPECT_EQ (result.outcome, existing == AtomicFileWriter::Existing::keep ? Outcome::alreadyExists : Outcome::written) << result.reason;
    }

    EXPECT_EQ (linkText (link), linkBefore) << "the link stays as it was";
    EXPECT_EQ (real.loadFileAsString(), "new");
    EXPECT_EQ (modeOf (real), 0640u);
    // Neither the link's folder nor the real file's folder holds a hidden entry afterwards: no
    // temporary file stayed, and the old leftover is gone.
    EXPECT_EQ (hiddenNames (folder / "Settings"), juce::StringArray());
    EXPECT_EQ (hiddenNames (folder / "Sync"), juce::StringArray());
}

INSTANTIATE_TEST_SUITE_P (
    Kinds,
    AtomicFileWriterLinks,
    ::testing::Values (LinkCase { "Relative", [] (const Folder& f) { makeLink (f / "Settings/GALDREN.settings", "../Sync/GALDREN.settings"); } },
                       LinkCase { "Absolute", [] (const Folder& f) { makeLink (f / "Settings/GALDREN.settings", (f / "Sync/GALDREN.settings").getFullPathName()); } },
                       LinkCase { "ChainOfLinks", [] (const Folder& f) {
                                     // A chain: the first link leads to Middle in the same folder,
                                     // which leads on to the real file, so write must follow both
                                     // steps.
                                     makeLink (f / "Settings/GALDREN.settings", "Middle");
                                     makeLink (f / "Settings/Middle", "../Sync/GALDREN.settings");
                                 } }),
    [] (const auto& info) { return std::string (info.param.name); });

// A link that leads to no file cannot be written through: nothing is created or changed.
TEST (AtomicFileWriter, ALinkThatLeadsToNoFileChangesNothingAndSaysWhy)
{
    // Each case gives where Lead.hux leads and the exact reason write must return for it.
    const struct
    {
        const char* name;
        const char* to; // the link "Lead.hux" leads here
        const char* reason;
    } cases[] = {
        { "dangling", "Elsewhere/Lead.hux", "The file is a link to \"Elsewhere/Lead.hux\", which is not there." },
        { "to itself", "Lead.hux", "The file is a link that leads round in a circle." },
        { "round two", "Other.hux", "The file is a link that leads round in a circle." },
        { "to a pipe", "Pipe", "The file is a link to \"Pipe\", which is not a file." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Folder folder;
        const auto link = folder / "Lead.hux";
        makeLink (link, c.to);
        // Other.hux always leads back to Lead.hux, so in the round two case the two links form a
        // cycle; in the other cases it is an unused extra link.
        makeLink (folder / "Other.hux", "Lead.hux");
        // A named pipe is not a regular file; the pipe case expects write to refuse it, and the
        // lstat check below expects it to still be a pipe.
        ASSERT_EQ (::mkfifo ((folder / "Pipe").getFullPathName().toRawUTF8(), 0600), 0);

        // Both modes fail the same way: a link that leads to no file is not treated as a missing
        // file that replace could create.
        for (const auto existing : { AtomicFileWriter::Existing::replace, AtomicFileWriter::Existing::keep })
        {
            const auto result = AtomicFileWriter::write (link, juce::String ("new"), existing);
            EXPECT_EQ (result.outcome, Outcome::failed);
            EXPECT_EQ (result.reason, c.reason);
        }

        EXPECT_EQ (linkText (link), c.to);
        EXPECT_EQ (linkText (folder / "Other.hux"), "Lead.hux");
        // Only the two links and the pipe may be there, so nothing was created beside the link or
        // where the link pointed.
        EXPECT_EQ (folder.file.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 3) << "nothing created";
        struct stat pipe {};
        EXPECT_TRUE (::lstat ((folder / "Pipe").getFullPathName().toRawUTF8(), &pipe) == 0 && S_ISFIFO (pipe.st_mode));
        EXPECT_EQ (hiddenNames (folder.file), juce::StringArray());
    }
}

// In the program's own folders a link gives way to the file, wherever it leads: what it led to
// is left as it was, and no temporary file stays in either folder.
TEST (AtomicFileWriter, ReplacesALinkWhenToldToAndLeavesWhatItLedTo)
{
    const struct
    {
        const char* name;
        const char* to; // the link "Own/Lead.hux" leads here
    } cases[] = {
        { "to a file", "../Mine/Lead.hux" },
        { "to a folder", "../Mine" },
        { "to a pipe", "../Pipe" },
        { "dangling", "../Gone/Lead.hux" },
        { "to itself", "Lead.hux" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Folder folder;
        ASSERT_TRUE ((folder / "Own").createDirectory());
        ASSERT_TRUE ((folder / "Mine").createDirectory());
        ASSERT_TRUE ((folder / "Mine/Lead.hux").replaceWithText ("mine"));
        ASSERT_EQ (::mkfifo ((folder / "Pipe").getFullPathName().toRawUTF8(), 0600), 0);
        const auto link = folder / "Own/Lead.hux";
        makeLink (link, c.to);

        for (const auto existing : { AtomicFileWriter::Existing::keep, AtomicFileWriter::Existing::replace })
        {
            // Links::replaced makes write replace the link itself with a regular file instead of
            // writing through it; keep, run first, still counts the link as existing, even when it
            // dangles or leads to itself.
            const auto result = AtomicFileWriter::write (link, juce::String ("new"), existing, AtomicFileWriter::Links::replaced);
            EXPECT_EQ (result.outcome, existing == AtomicFileWriter::Existing::keep ? Outcome::alreadyExists : Outcome::written);
        }

        // The link is gone and a regular file with the new text stands in its place, while Mine's
        // file and its single entry are untouched.
        EXPECT_FALSE (link.isSymbolicLink());
        EXPECT_EQ (link.loadFileAsString(), "new");
        EXPECT_EQ ((folder / "Mine/Lead.hux").loadFileAsString(), "mine");
        EXPECT_EQ ((folder / "Mine").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        struct stat pipe {};
        EXPECT_TRUE (::lstat ((folder / "Pipe").getFullPathName().toRawUTF8(), &pipe) == 0 && S_ISFIFO (pipe.st_mode));
        EXPECT_EQ (hiddenNames (folder / "Own"), juce::StringArray());
    }
}

// The file that replaces another takes its mode (a 0600 file stays private) and, where the
// process may give it, its owner; a new file gets the mode the umask leaves.
TEST (AtomicFileWriter, KeepsTheModeAndOwnerOfTheFileItReplaces)
{
    Folder folder;
    // As root the test can hand the file to another owner (uid and gid 4321) and check that the
    // replacement gets that owner; otherwise it uses its own ids, which any process may set.
    const auto asRoot = ::geteuid() == 0;
    const uid_t owner = asRoot ? 4321 : ::geteuid();
    const gid_t group = asRoot ? 4321 : ::getegid();

    // The modes include 0400, which its owner cannot write, yet write must still succeed and leave
    // the file at 0400.
    for (const mode_t mode : { 0600, 0640, 0644, 0400, 0755, 0604 })
    {
        SCOPED_TRACE ("mode " + std::to_string (mode));
        const auto target = folder / "Editor.settings";
        ASSERT_TRUE (target.replaceWithText ("old"));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), mode), 0);
        ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), owner, group), 0);

        ASSERT_TRUE (AtomicFileWriter::write (target, juce::String ("new")).wasWritten());

        struct stat info {};
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, mode);
        EXPECT_EQ (info.st_uid, owner);
        EXPECT_EQ (info.st_gid, group);
        EXPECT_EQ (target.loadFileAsString(), "new");
        // Deleted so that each mode starts from a fresh file.
        ASSERT_TRUE (target.deleteFile());
    }

    // A new file gets 0666 with the umask's bits cleared: 022 gives 0644, 077 gives 0600 and 002
    // gives 0664.
    for (const mode_t mask : { 022, 077, 002 })
    {
        // The umask belongs to the whole process, so it is restored right after the write, before
        // any assertion runs.
        const auto previous = ::umask (mask);
        const auto fresh = folder / ("New " + juce::String ((int) mask) + ".hux");
        const auto written = AtomicFileWriter::write (fresh, juce::String ("new")).wasWritten();
        ::umask (previous);

        EXPECT_TRUE (written);
        EXPECT_EQ (modeOf (fresh), 0666u & ~mask);
    }
}

// A file of a name the file system takes (255 bytes) is written: the temporary file's name does
// not grow with it.
TEST (AtomicFileWriter, WritesAFileOfTheLongestNameTheFileSystemTakes)
{
    Folder folder;
    // One emoji takes 4 UTF-8 bytes, so 62 of them plus "abc.hux" make 255 bytes from far fewer
    // characters.
    const juce::String emoji (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8")); // 4 bytes
    // Each name is exactly 255 bytes: 251 + 4, 62 × 4 + 7, 246 + 9 and 1 + 254; the last one is
    // itself hidden.
    const juce::String names[] = { juce::String::repeatedString ("a", 251) + ".hux",
                                   juce::String::repeatedString (emoji, 62) + "abc.hux",
                                   juce::String::repeatedString ("b", 246) + ".settings",
                                   "." + juce::String::repeatedString ("c", 254) };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.getNumBytesAsUTF8());
        ASSERT_EQ (name.getNumBytesAsUTF8(), (size_t) AtomicFileWriter::maxFileNameBytes);
        EXPECT_TRUE (AtomicFileWriter::fitsFileName (name));
        const auto target = folder / name;

        // The second write replaces the first, so the temporary file made next to a 255-byte name
        // must also have a name that fits.
        for (const auto* text : { "first", "second" })
        {
            const auto result = AtomicFileWriter::write (target, juce::String (text));
            EXPECT_TRUE (result.wasWritten()) << result.reason;
            EXPECT_EQ (target.loadFileAsString(), text);
        }
    }

    // One byte over the limit, at 256 bytes.
    const auto tooLong = juce::String::repeatedString ("a", 252) + ".hux";
    EXPECT_FALSE (AtomicFileWriter::fitsFileName (tooLong));
    EXPECT_EQ (AtomicFileWriter::write (folder / tooLong, juce::String ("new")).reason, "The name is too long.");
    // The single hidden entry is the dot-prefixed name written above; the refused name left
    // nothing behind.
    EXPECT_EQ (hiddenNames (folder.file).size(), 1) << "only the hidden file written above";
}

// A preset's or settings file's folder: a file stands in its place, or its link leads round in
// a circle. The reason names what is in the way.
TEST (AtomicFileWriter, AFolderThatCannotBeReachedIsNamedWithWhy)
{
    Folder folder;
    (folder / "Presets").replaceWithText ("not a folder");
    (folder / "Settings").createDirectory();
    (folder / "Settings/User").replaceWithText ("not a folder either");
    // A link to itself, so no path through Looping can ever be resolved.
    makeLink (folder / "Looping", "Looping");

    // The reason names the first part of the path that is in the way, so Presets/User/Lead.hux
    // blames Presets rather than the User folder below it.
    const struct
    {
        const char* path;
        const char* reason;
    } cases[] = {
        { "Presets/Lead.hux", "\"Presets\" is a file, not a folder." },
        { "Presets/User/Lead.hux", "\"Presets\" is a file, not a folder." },
        { "Settings/User/Lead.hux", "\"User\" is a file, not a folder." },
        { "Looping/User/Lead.hux", "The folder \"Looping\" cannot be reached: its link leads round in a circle." },
        { "Looping/Lead.hux", "The folder \"Looping\" cannot be reached: its link leads round in a circle." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        EXPECT_EQ (AtomicFileWriter::write (folder / c.path, juce::String ("new")).reason, c.reason);
    }

    // The files standing where folders are expected are not replaced or changed.
    EXPECT_EQ ((folder / "Presets").loadFileAsString(), "not a folder");
    EXPECT_EQ ((folder / "Settings/User").loadFileAsString(), "not a folder either");
}

// The kind of entry each case in the stale-file test makes.
enum class Kind
{
    file,
    link,
    folder
};

// A write that was killed leaves its hidden temporary file. The next write into the folder
// removes those of this program that no writer has touched for an hour and none holds, and
// nothing else.
TEST (AtomicFileWriter, RemovesItsOwnStaleTemporaryFilesAndNothingElse)
{
    Folder folder;
    // 61 minutes is just past the hour a leftover must go untouched to count as stale, and 50
    // minutes is just inside it.
    const auto hourAndMore = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (61);
    const auto minutesAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (50);

    // In these cases a leftover is removed only when four things hold. Its name is a dot, a name,
    // _temp and exactly 16 lowercase hex digits with at most one extension. It is a regular file
    // rather than a link or folder, it is over an hour old, and nothing holds a lock on it. Each
    // kept case breaks one of these.
    const struct
    {
        const char* name;
        Kind kind;
        bool old, held, removed;
    } cases[] = {
        { ".Kappa_temp0123456789abcdef.hux", Kind::file, true, false, true },
        { ".GALDREN_temp89abcdef01234567.settings", Kind::file, true, false, true },
        { ".Lead_tempfedcba9876543210", Kind::file, true, false, true },
        { ".Lead A_temp_temp00000000000000ff.hux", Kind::file, true, false, true },
        { ".Crunch_temp0123456789abcdef.hux", Kind::file, false, false, false }, // being written
        { ".Clean_temp0123456789abcdef.hux", Kind::file, true, true, false },    // a slow write holds it
        { ".Kappa_temp0123456789abcde.hux", Kind::file, true, false, false },
        { ".Kappa_temp0123456789ABCDEF.hux", Kind::file, true, false, false },
        { ".Kappa_temp0123456789abcdefg.hux", Kind::file, true, false, false },
        { "Kappa_temp0123456789abcdef.hux", Kind::file, true, false, false },
        { ".Kappa_temp0123456789abcdef.hux.bak", Kind::file, true, false, false },
        { ".notes", Kind::file, true, false, false },
        { ".Solo_temp0123456789abcdef.hux", Kind::link, true, false, false },
        { ".Riff_temp0123456789abcdef.hux", Kind::folder, true, false, false },
    };

    std::vector<int> held;

    for (const auto& c : cases)
    {
        const auto file = folder / c.name;

        if (c.kind == Kind::link)
        {
            (folder / "Kept.hux").replaceWithText ("kept");
            // Kept.hux is checked at the end, so a cleanup that followed the link would show up
            // there.
            makeLink (file, "Kept.hux");
        }
        else if (c.kind == Kind::folder)
            ASSERT_TRUE (file.createDirectory());
        else
            ASSERT_TRUE (file.replaceWithText ("left by a write"));

        const auto time = c.old ? hourAndMore : minutesAgo;
        const struct timespec times[2] = { { (time_t) (time.toMilliseconds() / 1000), 0 }, { (time_t) (time.toMilliseconds() / 1000), 0 } };
        // AT_SYMLINK_NOFOLLOW sets the times of the entry itself, so the link case gets an old
        // time without touching Kept.hux; both access and modification times are set, in whole
        // seconds.
        ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, AT_SYMLINK_NOFOLLOW), 0);

        if (c.held)
        {
            // An exclusive flock on an open descriptor stands for a slow write that still holds
            // its temporary file; the lock lasts until the descriptors are closed after the write.
            const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE (fd, 0);
            ASSERT_EQ (::flock (fd, LOCK_EX), 0);
            held.push_back (fd);
        }
    }

    // Writing any file into the folder triggers the cleanup of that folder.
    ASSERT_TRUE (AtomicFileWriter::write (folder / "Lead.hux", juce::String ("new")).wasWritten());

    for (const auto fd : held)
        ::close (fd);

    for (const auto& c : cases)
    {
        struct stat info {};
        // lstat failing means the entry is gone, and it must fail for exactly the cases marked
        // removed.
        EXPECT_EQ (::lstat ((folder / c.name).getFullPathName().toRawUTF8(), &info) != 0, c.removed) << c.name;
    }

    EXPECT_EQ ((folder / "Kept.hux").loadFileAsString(), "kept");
}
} // namespace
