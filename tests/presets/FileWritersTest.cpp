#include "editor/EditorSettings.h"
#include "presets/PresetImpl.h"
#include "processor/FactoryPresetInstaller.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/PresetFolders.h"
#include "processor/SettingsFile.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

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

class FileWriters : public ::testing::TestWithParam<WriterCase>
{
};

TEST_P (FileWriters, WriteWholeWhenTheFileFitsAndElseKeepTheOldBytesAndSayWhy)
{
    juce::int64 size = 0;
    {
        TemporaryHome home;
        auto writer = GetParam().make();
        ASSERT_EQ (writer->write(), "");
        size = writer->target().getSize();
    }
    ASSERT_GT (size, 1);

    for (const auto limit : { size / 2, size - 1, size, size + 1 })
    {
        SCOPED_TRACE ("files limited to " + juce::String (limit) + " bytes, the new file has " + juce::String (size));
        TemporaryHome home;
        auto writer = GetParam().make();
        const auto before = bytesOf (writer->target());

        juce::String reason;
        {
            ScopedFileSizeLimit fileSizeLimit (limit);
            reason = writer->write();
        }

        if (limit >= size)
        {
            EXPECT_EQ (reason, "");
            EXPECT_EQ (writer->target().getSize(), size);
        }
        else
        {
            EXPECT_EQ (reason, GetParam().reason);
            EXPECT_EQ (bytesOf (writer->target()), before) << "the old file stays byte for byte";
        }

        const auto leftovers = writer->target().getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*");
        EXPECT_TRUE (leftovers.isEmpty()) << "no temporary file is left: " << leftovers.getFirst().getFileName();
    }
}

INSTANTIATE_TEST_SUITE_P (
    Writers,
    FileWriters,
    ::testing::Values (WriterCase { "PresetOverwrite", [] { return std::make_unique<PresetStoreWriter> ("User/Lead", true); }, "The disk is full." },
                       WriterCase { "PresetNewName", [] { return std::make_unique<PresetStoreWriter> ("User/Lead", false); }, "The disk is full." },
                       WriterCase { "FactoryPreset", [] { return std::make_unique<FactoryPresetWriter>(); }, "failed" },
                       WriterCase { "StandaloneSettings", [] { return std::make_unique<StandaloneSettingsWriter>(); }, "The disk is full." },
                       WriterCase { "EditorSettings", [] { return std::make_unique<EditorSettingsWriter>(); }, "The disk is full." }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
