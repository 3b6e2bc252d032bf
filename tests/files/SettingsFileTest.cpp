/*
 * Exercises SettingsFile from several sides. An unreadable file is set aside once under a
 * .unreadable name while first-run values are used. Saves merge only changed keys, so separate
 * objects and forked processes on one file lose nothing. Values containing markup round-trip, and
 * the file stays in the format juce::PropertiesFile reads and writes. The last tests hold the
 * sibling .lock file from a forked child with flock and time loads and saves against
 * SettingsFile::lockWaitMs. They expect reads to go ahead, and saves to give up with a reason
 * while keeping their values for later.
 */
#include "editor/EditorSettings.h"
#include "files/SettingsFile.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A well-formed settings document; the Truncated case keeps only its first 60 characters.
const juce::String validText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"0\"/></PROPERTIES>\n");

// Each instance has its own temporary folder. file() names the settings file, and aside() names
// where an unreadable one is kept.
struct SettingsFolder
{
    SettingsFolder() { folder.getFile().createDirectory(); }
    juce::File file() const { return folder.getFile().getChildFile ("GALDREN.settings"); }
    juce::File aside() const { return folder.getFile().getChildFile ("GALDREN.settings.unreadable"); }

    juce::TemporaryFile folder;
};

struct UnreadableCase
{
    const char* name;
    std::function<void (const juce::File&)> make;
};

class UnreadableSettings : public ::testing::TestWithParam<UnreadableCase>
{
};

TEST_P (UnreadableSettings, AreToldOnceAndPutAsideWhileTheFirstRunSettingsAreSaved)
{
    SettingsFolder folder;
    GetParam().make (folder.file());
    // stat with S_ISREG counts only a regular file, so the FIFO case is never read; opening a FIFO
    // for reading with no writer would block.
    const auto wasFolder = folder.file().isDirectory();
    struct stat info {};
    const auto wasFile = ::stat (folder.file().getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    juce::MemoryBlock oldBytes;
    if (wasFile)
        folder.file().loadFileAsData (oldBytes);

    {
        SettingsFile settings (folder.file(), -1);
        EXPECT_EQ (settings.loadProblem(), "The settings file \"GALDREN.settings\" could not be read, so the first-run settings are in use. "
                                           "The file was kept as \"GALDREN.settings.unreadable\".");
        EXPECT_TRUE (settings.getAllProperties().getAllKeys().isEmpty());

        // Saving after a load problem must succeed and write a fresh file in place of the one put
        // aside.
        settings.setValue ("shouldMuteInput", true);
        EXPECT_EQ (settings.save(), "");
    }

    // Whatever stood at the path, whether a folder or a file, is now found under the aside name,
    // of the same kind.
    EXPECT_EQ (folder.aside().isDirectory(), wasFolder);
    if (wasFile)
    {
        juce::MemoryBlock asideBytes;
        folder.aside().loadFileAsData (asideBytes);
        EXPECT_EQ (asideBytes, oldBytes) << "the bad file is kept as it was";
    }

    // The second load finds the freshly saved file, so the problem is reported only once.
    SettingsFile again (folder.file(), -1);
    EXPECT_EQ (again.loadProblem(), "") << "said once";
    EXPECT_TRUE (again.getBoolValue ("shouldMuteInput"));
}

INSTANTIATE_TEST_SUITE_P (
    Files,
    UnreadableSettings,
    ::testing::Values (UnreadableCase { "Folder", [] (const juce::File& f) { f.createDirectory(); } },
                       UnreadableCase { "Fifo", [] (const juce::File& f) { ::mkfifo (f.getFullPathName().toRawUTF8(), 0600); } },
                       UnreadableCase { "Junk", [] (const juce::File& f) { f.replaceWithText ("\x01\x02 not xml at all"); } },
                       UnreadableCase { "Truncated", [] (const juce::File& f) { f.replaceWithText (validText.substring (0, 60)); } },
                       UnreadableCase { "Empty", [] (const juce::File& f) { f.create(); } },
                       UnreadableCase { "OtherRoot", [] (const juce::File& f) { f.replaceWithText ("<OTHER/>"); } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (SettingsFile, ASecondUnreadableFileIsKeptUnderAnotherName)
{
    SettingsFolder folder;
    // An earlier aside already exists, so the new bad file must take another name and leave the
    // old one alone.
    folder.aside().replaceWithText ("kept from before");
    folder.file().replaceWithText ("junk");

    SettingsFile settings (folder.file(), -1);
    EXPECT_TRUE (settings.loadProblem().contains ("GALDREN.settings.unreadable-")) << settings.loadProblem();
    EXPECT_EQ (folder.aside().loadFileAsString(), "kept from before");
    EXPECT_FALSE (folder.file().exists());
}

TEST (SettingsFile, TwoProgramsOnOneFileEachWriteOnlyWhatTheyChanged)
{
    SettingsFolder folder;
    folder.file().replaceWithText ("<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"1\"/><VALUE name=\"windowX\" val=\"10\"/><VALUE name=\"gone\" val=\"x\"/></PROPERTIES>");

    // All three objects load the same starting file. Each save writes only its own changes into
    // what is on disk now, so the second save keeps the first one's change and removal.
    SettingsFile first (folder.file(), -1);
    SettingsFile second (folder.file(), -1);
    SettingsFile untouched (folder.file(), -1);

    first.setValue ("shouldMuteInput", false);
    first.removeValue ("gone");
    EXPECT_EQ (first.save(), "");

    second.setValue ("windowX", 20);
    second.setValue ("recordingsFolderPath", "/takes");
    EXPECT_EQ (second.save(), "");
    // Untouched has no changes, so saveIfNeeded has nothing to write and reports no problem.
    EXPECT_EQ (untouched.saveIfNeeded(), "");

    SettingsFile result (folder.file(), -1);
    EXPECT_FALSE (result.getBoolValue ("shouldMuteInput", true)) << "the second program kept the first one's change";
    EXPECT_EQ (result.getIntValue ("windowX"), 20);
    EXPECT_EQ (result.getValue ("recordingsFolderPath"), "/takes");
    EXPECT_FALSE (result.containsKey ("gone"));
}

// Two programs saving at once: the read-merge-write of one lost the keys the other had just
// saved, and both reported success.
TEST (SettingsFile, TwoProgramsSavingAtOnceLoseNoKey)
{
    SettingsFolder folder;
    constexpr int savesEach = 300;
    std::array<int, 2> go {};
    // The pipe is a start gate. Each child blocks on read until the parent closes the last write
    // end, at which point read returns 0.
    ASSERT_EQ (::pipe (go.data()), 0);
    std::array<pid_t, 2> children {};

    for (size_t program = 0; program < children.size(); ++program)
    {
        children[program] = ::fork();

        if (children[program] == 0)
        {
            ::close (go[1]);
            char ignored;
            while (::read (go[0], &ignored, 1) > 0) {}

            SettingsFile settings (folder.file(), -1);
            int failures = 0;

            for (int i = 0; i < savesEach; ++i)
            {
                // Keys are unique per program and per save, such as "key0-0" or "key1-299", so the
                // two children together should leave 600 keys.
                settings.setValue ("key" + juce::String ((int) program) + "-" + juce::String (i), i);
                if (const auto reason = settings.save(); reason.isNotEmpty())
                {
                    std::fprintf (stderr, "%s\n", reason.toRawUTF8());
                    ++failures;
                }
            }

            ::_exit (failures == 0 ? 0 : 1);
        }
    }

    ::close (go[0]);
    ::close (go[1]); // both start now

    for (const auto child : children)
    {
        int status = -1;
        ASSERT_GT (child, 0);
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "a save failed";
    }

    SettingsFile result (folder.file(), -1);
    EXPECT_EQ (result.loadProblem(), "");
    // 2 × 300 = 600 keys, so no save overwrote another program's keys.
    EXPECT_EQ (result.getAllProperties().size(), 2 * savesEach);
}

struct SavedValueCase
{
    const char* name;
    const char* value;
};

class SavedValue : public ::testing::TestWithParam<SavedValueCase>
{
};

// A value holding "<!" (a recordings folder "Takes <!> 2026") was saved, and the next start put
// the whole file aside as unreadable. Whatever is saved reads back as it was.
TEST_P (SavedValue, ReadsBackAsItWas)
{
    SettingsFolder folder;
    // The value is decoded as UTF-8 so the NotAscii case's two bytes become one character.
    const auto value = juce::String (juce::CharPointer_UTF8 (GetParam().value));
    {
        SettingsFile settings (folder.file(), -1);
        settings.setValue ("recordingsFolderPath", value);
        settings.setValue ("windowX", 3);
        ASSERT_EQ (settings.save(), "");
    }

    SettingsFile again (folder.file(), -1);
    EXPECT_EQ (again.loadProblem(), "");
    EXPECT_EQ (again.getValue ("recordingsFolderPath"), value);
    EXPECT_EQ (again.getIntValue ("windowX"), 3);
}

INSTANTIATE_TEST_SUITE_P (
    Values,
    SavedValue,
    ::testing::Values (SavedValueCase { "MarkupOpening", "/home/me/Takes <!> 2026" },
                       SavedValueCase { "Declaration", "<!DOCTYPE R [<!ENTITY a \"pp&a;&a;\">]><a x=\"&a;\"/>" },
                       SavedValueCase { "Comment", "<!-- note -->" },
                       SavedValueCase { "Cdata", "<![CDATA[x]]>" },
                       SavedValueCase { "CommentBeforeAnElement", "<!-- note --><a/>" },
                       SavedValueCase { "ElementAndText", "<a/> and more" },
                       SavedValueCase { "Element", "<DEVICESETUP deviceType=\"JACK\"/>" },
                       SavedValueCase { "ElementWithText", "<a>x &amp; y</a>" },
                       SavedValueCase { "NotAscii", "/home/me/Aufnahmen <!> \xc3\xa4" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (SettingsFile, AChangeReachesTheFileSoonWithoutAQuit)
{
    SettingsFolder folder;
    // With a 50 ms delay the change reaches the file with no explicit save; each poll reloads the
    // file with a fresh object.
    auto settings = std::make_unique<SettingsFile> (folder.file(), 50);
    settings->setValue ("shouldMuteInput", false);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return SettingsFile (folder.file(), -1).containsKey ("shouldMuteInput"); }));
}

TEST (SettingsFile, KeepsTheFormatJuceReadsAndWrites)
{
    SettingsFolder folder;
    {
        // JUCE writes first, SettingsFile then reads and adds a key, and JUCE must read everything
        // back.
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile juceFile (folder.file(), options);
        juceFile.setValue ("audioSetup", "<DEVICESETUP deviceType=\"JACK\"/>");
        juceFile.setValue ("plain", "a & b < c");
        ASSERT_TRUE (juceFile.save());
    }

    {
        SettingsFile settings (folder.file(), -1);
        ASSERT_EQ (settings.loadProblem(), "");
        EXPECT_EQ (settings.getValue ("plain"), "a & b < c");
        // The XML value is stored as escaped text and comes back as a parsed element.
        const auto setup = settings.getXmlValue ("audioSetup");
        ASSERT_NE (setup, nullptr);
        EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK");

        settings.setValue ("windowY", 7);
        ASSERT_EQ (settings.save(), "");
    }

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile juceFile (folder.file(), options);
    EXPECT_EQ (juceFile.getIntValue ("windowY"), 7);
    EXPECT_EQ (juceFile.getValue ("plain"), "a & b < c");
    EXPECT_NE (juceFile.getXmlValue ("audioSetup"), nullptr);
}
} // namespace

// /sys takes no new file, not even from root: the save says why as any write there would.
TEST (SettingsFile, ASaveIntoAFolderThatTakesNoFileSaysWhy)
{
    const juce::File folder ("/sys");
    const auto target = folder.getChildFile ("GALDREN-test.settings");

    // Skips where /sys is missing, or where the target name is already taken.
    if (! folder.isDirectory() || target.exists())
        GTEST_SKIP() << "no /sys here";

    SettingsFile settings (target, -1);
    settings.setValue ("shouldMuteInput", false);
    const auto why = settings.save();

    // The reason given is the folder's read-only state, and no file is left behind.
    EXPECT_TRUE (why.startsWith ("The folder is read-only.")) << why;
    EXPECT_FALSE (target.exists());
}

namespace
{
/** Another process holding the lock beside a settings file until the object ends it. */
class LockHolder
{
public:
    // The child opens or creates the .lock sibling, takes an exclusive flock, reports the result
    // through the pipe, and then sleeps until killed. The parent waits for that byte, so the lock
    // is held before the constructor returns.
    explicit LockHolder (const juce::File& settings)
    {
        std::array<int, 2> ready {};
        EXPECT_EQ (::pipe (ready.data()), 0);
        const auto path = settings.getSiblingFile (settings.getFileName() + ".lock").getFullPathName().toStdString();
        child = ::fork();

        if (child == 0)
        {
            const int fd = ::open (path.c_str(), O_RDWR | O_CREAT, 0644);
            const char held = fd >= 0 && ::flock (fd, LOCK_EX) == 0 ? 1 : 0;
            [[maybe_unused]] const auto written = ::write (ready[1], &held, 1);

            for (;;)
                ::pause();
        }

        ::close (ready[1]);
        char held = 0;
        EXPECT_EQ (::read (ready[0], &held, 1), 1);
        EXPECT_EQ (held, 1);
        ::close (ready[0]);
    }

    ~LockHolder() { end(); }

    // Kills and reaps the child, which drops its lock. Setting child to -1 makes a later call,
    // including the destructor's, do nothing; a failed fork also leaves a non-positive value.
    void end()
    {
        if (child <= 0)
            return;

        ::kill (child, SIGKILL);
        ::waitpid (child, nullptr, 0);
        child = -1;
    }

private:
    pid_t child = -1;
};

/** Milliseconds that call takes. */
double millisecondsOf (const std::function<void()>& call)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    call();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

// Another program holding the settings lock (stuck, or a `flock ... sleep 60`) stopped the
// standalone's start in the application's constructor, and a host's GUI thread in the editor's
// settings, for as long as it held on. Reading takes no lock; a save waits a bounded time,
// says why, and keeps its values for the next save.
TEST (SettingsLock, HeldByAnotherProgramNeitherStopsTheStartNorLosesTheSave)
{
    // The bound allows the lock wait plus 3 seconds, so a slow machine does not fail the timing.
    constexpr double bound = SettingsFile::lockWaitMs + 3000.0; // generous: the machine may be loaded
    SettingsFolder folder;
    ASSERT_TRUE (folder.file().replaceWithText (validText));
    LockHolder holder (folder.file());

    std::unique_ptr<SettingsFile> settings;
    // Loading must return within the bound even though the lock is held.
    EXPECT_LT (millisecondsOf ([&] { settings = std::make_unique<SettingsFile> (folder.file(), -1); }), bound);
    EXPECT_EQ (settings->loadProblem(), "");
    EXPECT_FALSE (settings->getBoolValue ("shouldMuteInput", true));

    settings->setValue ("windowX", 12);
    juce::String reason;
    EXPECT_LT (millisecondsOf ([&] { reason = settings->save(); }), bound);
    EXPECT_TRUE (reason.contains ("Another program is holding the settings file \"GALDREN.settings\"")) << reason;
    // The refused save left the file without the new key.
    EXPECT_FALSE (SettingsFile (folder.file(), -1).containsKey ("windowX"));

    holder.end();
    // Once the lock is gone, saveIfNeeded writes the value the failed save kept.
    EXPECT_EQ (settings->saveIfNeeded(), "");
    EXPECT_EQ (SettingsFile (folder.file(), -1).getIntValue ("windowX"), 12);
}

TEST (SettingsLock, HeldByAnotherProgramLetsTheEditorSettingsReadAndTellsTheirSave)
{
    constexpr double bound = SettingsFile::lockWaitMs + 3000.0;
    TemporaryHome home;
    // The value is saved before any lock is held, so it is on disk for the later read.
    ASSERT_EQ (EditorSettings::set ("lastFolder", "/one"), "");
    LockHolder holder (EditorSettings::getFile());

    juce::String value, reason;
    EXPECT_LT (millisecondsOf ([&] { value = EditorSettings::get ("lastFolder"); }), bound);
    EXPECT_EQ (value, "/one");
    // One bounded wait, not one more as the settings object ends.
    EXPECT_LT (millisecondsOf ([&] { reason = EditorSettings::set ("lastFolder", "/two"); }), bound);
    EXPECT_TRUE (reason.contains ("Another program is holding")) << reason;
    // The refused set left the stored value as it was.
    EXPECT_EQ (EditorSettings::get ("lastFolder"), "/one");
}
} // namespace
