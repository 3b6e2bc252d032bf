/*
 * Tests SettingsFile, a key-value store kept in one XML file. An unreadable path (folder, fifo,
 * junk, truncated, empty, wrong root, self-referring entity) is reported once through loadProblem
 * and moved aside. First-run settings with no keys then take over and save normally. Several
 * instances on one file each write only what they changed, a positive interval writes changes
 * while messages are pumped, and files stay readable and writable by juce::PropertiesFile in XML
 * form. Every test passes -1 as the interval except the timed one, which passes 50.
 */
#include "processor/SettingsFile.h"
#include "support/MessagePump.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// A well-formed file with one value; the Truncated case keeps only its first 60 characters.
const juce::String validText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"0\"/></PROPERTIES>\n");

// Uses a temporary file's path as a folder, created at construction. The settings file and its
// aside name both live inside it.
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
    // Records what the bad path was before the load moves it. lstat-free stat with S_ISREG means a
    // fifo or folder is never read as data, so only regular files get their bytes compared.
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
        // First-run settings start with no keys at all.
        EXPECT_TRUE (settings.getAllProperties().getAllKeys().isEmpty());

        settings.setValue ("shouldMuteInput", true);
        EXPECT_EQ (settings.save(), "");
    }

    // The aside copy keeps its kind: a folder moved aside is still a folder.
    EXPECT_EQ (folder.aside().isDirectory(), wasFolder);
    if (wasFile)
    {
        juce::MemoryBlock asideBytes;
        folder.aside().loadFileAsData (asideBytes);
        EXPECT_EQ (asideBytes, oldBytes) << "the bad file is kept as it was";
    }

    // A fresh instance finds the saved file readable, reports no problem and sees the value
    // written after the bad load.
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
                       UnreadableCase { "OtherRoot", [] (const juce::File& f) { f.replaceWithText ("<OTHER/>"); } },
                       UnreadableCase { "EntityInsideAValue", [] (const juce::File& f) {
                           // The escaped value text declares an entity that refers to itself. The
                           // whole file is expected to count as unreadable.
                           f.replaceWithText ("<PROPERTIES><VALUE name=\"audioSetup\" val=\"&lt;!DOCTYPE D [&lt;!ENTITY a &quot;&amp;a;&quot;&gt;]&gt;&lt;DEVICESETUP x=&quot;&amp;a;&quot;/&gt;\"/></PROPERTIES>");
                       } }),
    [] (const auto& info) { return std::string (info.param.name); });

// When the .unreadable name is taken, the new bad file goes to a name starting with that name plus
// "-". The earlier copy is untouched and the settings path is left empty.
TEST (SettingsFile, ASecondUnreadableFileIsKeptUnderAnotherName)
{
    SettingsFolder folder;
    folder.aside().replaceWithText ("kept from before");
    folder.file().replaceWithText ("junk");

    SettingsFile settings (folder.file(), -1);
    EXPECT_TRUE (settings.loadProblem().contains ("GALDREN.settings.unreadable-")) << settings.loadProblem();
    EXPECT_EQ (folder.aside().loadFileAsString(), "kept from before");
    EXPECT_FALSE (folder.file().exists());
}

// All three instances load before any save. The result shows each save merges its own changes onto
// the file's current contents: second's save neither restores shouldMuteInput to 1 nor brings back
// "gone".
TEST (SettingsFile, TwoProgramsOnOneFileEachWriteOnlyWhatTheyChanged)
{
    SettingsFolder folder;
    folder.file().replaceWithText ("<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"1\"/><VALUE name=\"windowX\" val=\"10\"/><VALUE name=\"gone\" val=\"x\"/></PROPERTIES>");

    SettingsFile first (folder.file(), -1);
    SettingsFile second (folder.file(), -1);
    SettingsFile untouched (folder.file(), -1);

    first.setValue ("shouldMuteInput", false);
    first.removeValue ("gone");
    EXPECT_EQ (first.save(), "");

    second.setValue ("windowX", 20);
    second.setValue ("recordingsFolderPath", "/takes");
    EXPECT_EQ (second.save(), "");
    // An instance with no changes must not overwrite what the other two wrote.
    EXPECT_EQ (untouched.saveIfNeeded(), "");

    SettingsFile result (folder.file(), -1);
    EXPECT_FALSE (result.getBoolValue ("shouldMuteInput", true)) << "the second program kept the first one's change";
    EXPECT_EQ (result.getIntValue ("windowX"), 20);
    EXPECT_EQ (result.getValue ("recordingsFolderPath"), "/takes");
    EXPECT_FALSE (result.containsKey ("gone"));
}

TEST (SettingsFile, AChangeReachesTheFileSoonWithoutAQuit)
{
    SettingsFolder folder;
    // The change is never saved explicitly. Messages are pumped until a separate reader finds the
    // key on disk.
    auto settings = std::make_unique<SettingsFile> (folder.file(), 50);
    settings->setValue ("shouldMuteInput", false);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return SettingsFile (folder.file(), -1).containsKey ("shouldMuteInput"); }));
}

TEST (SettingsFile, KeepsTheFormatJuceReadsAndWrites)
{
    SettingsFolder folder;
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile juceFile (folder.file(), options);
        juceFile.setValue ("audioSetup", "<DEVICESETUP deviceType=\"JACK\"/>");
        // Holds the XML-special characters & and <, so escaping must round-trip to the same text.
        juceFile.setValue ("plain", "a & b < c");
        ASSERT_TRUE (juceFile.save());
    }

    {
        SettingsFile settings (folder.file(), -1);
        ASSERT_EQ (settings.loadProblem(), "");
        EXPECT_EQ (settings.getValue ("plain"), "a & b < c");
        const auto setup = settings.getXmlValue ("audioSetup");
        ASSERT_NE (setup, nullptr);
        EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK");

        // Written by SettingsFile and read back below through juce::PropertiesFile, checking the
        // format both ways.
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
