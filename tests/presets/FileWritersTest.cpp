#include "editor/EditorSettings.h"
#include "presets/PresetImpl.h"
#include "files/FactoryPresetInstaller.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/PresetFolders.h"
#include "files/SettingsFile.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

/** One of the program's file writers, set up in the current home over an old file of its own. */
struct Writer
{
    virtual ~Writer() = default;
    virtual juce::File target() = 0;
    /** Empty when written, else the reason the writer gives ("failed" for writers that give none). */
    virtual juce::String write() = 0;
};

juce::File writeOldFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

struct PresetStoreWriter : Writer
{
    PresetStoreWriter (const juce::String& idToSave, bool hasOldFile) : id (idToSave), overwrite (hasOldFile)
    {
        if (hasOldFile)
            writeOldFile (store.getFileForPreset (id), "an older preset of this name");
    }

    juce::File target() override { return store.getFileForPreset (id); }
    juce::String write() override { return store.savePreset (id, overwrite).reason; }

    juce::String id;
    bool overwrite;
    GaldrenAudioProcessor processor;
    GaldrenAudioProcessorEditor editor { processor };
    GaldrenAudioProcessorEditor::PresetImpl store { editor, processor };
};

struct FactoryPresetWriter : Writer
{
    FactoryPresetWriter() { writeOldFile (target(), "a default preset cut short"); }

    juce::File target() override { return PresetFolders::presetRootFolder().getChildFile (PresetFolders::factoryFolder).getChildFile (PresetFolders::defaultPresetFileName); }

    juce::String write() override
    {
        const auto presets = FactoryPresetInstaller::listEmbeddedPresets();
        const auto& preset = presets.front();
        return FactoryPresetInstaller::writeIfDifferent (target(), preset.data, (size_t) preset.size) ? juce::String() : juce::String ("failed");
    }
};

struct StandaloneSettingsWriter : Writer
{
    juce::File target() override { return file; }

    juce::String write() override
    {
        settings.setValue ("filterState", juce::String::repeatedString ("state", 2000));
        return settings.save();
    }

    juce::File file = writeOldFile (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("GALDREN/GALDREN.settings"),
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"0\"/></PROPERTIES>\n");
    SettingsFile settings { file, -1 };
};

struct EditorSettingsWriter : Writer
{
    EditorSettingsWriter() { writeOldFile (target(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"other\" val=\"kept\"/></PROPERTIES>\n"); }

    juce::File target() override { return EditorSettings::getFile(); }
    juce::String write() override { return EditorSettings::set ("lastUserIrFolder", "/home/player/" + juce::String::repeatedString ("impulses/", 50)); }
};

struct WriterCase
{
    const char* name;
    std::function<std::unique_ptr<Writer>()> make;
    /** What a write that does not fit says. */
    const char* reason;
};

std::optional<juce::MemoryBlock> bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return std::nullopt;

    return bytes;
}

/** What one write did, under a file size limit, to its target as it was before. */
struct LimitedWrite
{
    juce::String reason;
    std::optional<juce::MemoryBlock> before, after;
};

/** The size of the file the writer writes when nothing limits it. */
juce::int64 unlimitedSize (const WriterCase& writerCase)
{
    TemporaryHome home;
    auto writer = writerCase.make();
    EXPECT_EQ (writer->write(), "");
    return writer->target().getSize();
}

/** Writes in a fresh home with files limited to half the new file's size, one byte short of it,
    its size and one byte more, and checks the outcome and that no temporary file is left in
    folder (the target's own when it gives none); arrange runs before each write. */
void writeUnderLimits (const WriterCase& writerCase,
                       const std::function<juce::File (Writer&)>& arrange,
                       const std::function<void (const LimitedWrite&)>& check)
{
    const auto size = unlimitedSize (writerCase);
    ASSERT_GT (size, 1);

    for (const auto limit : { size / 2, size - 1, size, size + 1 })
    {
        SCOPED_TRACE ("files limited to " + juce::String (limit) + " bytes, the new file has " + juce::String (size));
        TemporaryHome home;
        auto writer = writerCase.make();
        const auto folder = arrange != nullptr ? arrange (*writer) : writer->target().getParentDirectory();
        LimitedWrite written;
        written.before = bytesOf (writer->target());

        {
            ScopedFileSizeLimit fileSizeLimit (limit);
            written.reason = writer->write();
        }

        written.after = bytesOf (writer->target());

        if (limit >= size)
        {
            EXPECT_EQ (written.reason, "");
            EXPECT_EQ (writer->target().getSize(), size);
        }
        else
        {
            EXPECT_EQ (written.reason, writerCase.reason);
            EXPECT_EQ (written.after, written.before) << "the old file stays byte for byte";
        }

        for (const auto& place : { folder, writer->target().getParentDirectory() })
        {
            const auto leftovers = place.findChildFiles (juce::File::findFiles, false, ".*");
            EXPECT_TRUE (leftovers.isEmpty()) << "no temporary file is left: " << leftovers.getFirst().getFileName();
        }

        if (check != nullptr)
            check (written);
    }
}

class FileWriters : public ::testing::TestWithParam<WriterCase>
{
};

TEST_P (FileWriters, WriteWholeWhenTheFileFitsAndElseKeepTheOldBytesAndSayWhy)
{
    writeUnderLimits (GetParam(), {}, {});
}

/** The writers that replace a file the player chose (a link in the program's own folders is
    the program's to replace: FactoryPresetInstallerTest). */
class FileWritersOverAnOldFile : public ::testing::TestWithParam<WriterCase>
{
};

// The player keeps the file in a synced folder, private (0600), with a link in its place: a
// write goes through the link into that file, which keeps its mode; a failed one changes none
// of it.
TEST_P (FileWritersOverAnOldFile, KeepTheLinkAndTheModeOfTheFileThePlayerLinkedTo)
{
    juce::File link, synced;
    juce::String linkBefore;

    const auto arrange = [&] (Writer& writer) {
        link = writer.target();
        synced = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Sync").getChildFile (link.getFileName());
        synced.getParentDirectory().createDirectory();
        EXPECT_TRUE (link.moveFileTo (synced));
        EXPECT_TRUE (synced.createSymbolicLink (link, false));
        EXPECT_EQ (::chmod (synced.getFullPathName().toRawUTF8(), 0600), 0);
        linkBefore = link.getLinkedTarget().getFullPathName();
        return synced.getParentDirectory();
    };

    writeUnderLimits (GetParam(), arrange, [&] (const LimitedWrite& written) {
        EXPECT_TRUE (link.isSymbolicLink()) << "the link stays a link";
        EXPECT_EQ (link.getLinkedTarget().getFullPathName(), linkBefore);
        EXPECT_EQ (bytesOf (synced), written.after);
        struct stat info {};
        ASSERT_EQ (::stat (synced.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, 0600u);
    });
}

const WriterCase presetOverwrite { "PresetOverwrite", [] { return std::make_unique<PresetStoreWriter> ("User/Lead", true); }, "The disk is full." };
const WriterCase factoryPreset { "FactoryPreset", [] { return std::make_unique<FactoryPresetWriter>(); }, "failed" };
const WriterCase standaloneSettings { "StandaloneSettings", [] { return std::make_unique<StandaloneSettingsWriter>(); }, "The disk is full." };
const WriterCase editorSettings { "EditorSettings", [] { return std::make_unique<EditorSettingsWriter>(); }, "The disk is full." };

INSTANTIATE_TEST_SUITE_P (
    Writers,
    FileWriters,
    ::testing::Values (presetOverwrite,
                       WriterCase { "PresetNewName", [] { return std::make_unique<PresetStoreWriter> ("User/Lead", false); }, "The disk is full." },
                       factoryPreset,
                       standaloneSettings,
                       editorSettings),
    [] (const auto& info) { return std::string (info.param.name); });

INSTANTIATE_TEST_SUITE_P (
    Writers,
    FileWritersOverAnOldFile,
    ::testing::Values (presetOverwrite, standaloneSettings, editorSettings),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
