#pragma once

#include "presets/PresetProvider.h"

#include <functional>
#include <set>

/** A preset store over a temporary folder that logs what is asked of it: "load <id>",
    "save <id> <0|1>", "delete <id>". Ids map as the editor's store maps them (a bare name to
    User/<name>.hux); Factory and Gal presets and bare names are factory. Loads succeed for
    existing files not listed in failingLoads (which fail as "damaged"); saves write a few bytes
    unless refuseSaves (the disk is full), and without overwrite only when the name is free. The
    temporary folder tells case apart; ignoresCase makes the store find files as a file system
    that ignores case would. */
class FakePresetProvider : public huxDSP::presets::Provider
{
public:
    FakePresetProvider() { folder.getFile().createDirectory(); }
    ~FakePresetProvider() override { folder.getFile().deleteRecursively(); }

    /** Creates the preset file of each id (or a bare file path under the root). */
    void addPresets (const juce::StringArray& ids)
    {
        for (const auto& id : ids)
        {
            const auto file = getFileForPreset (id);
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("preset");
        }
    }

    juce::File getPresetRootFolder() override { return folder.getFile(); }

    juce::File getFileForPreset (const juce::String& id) override
    {
        const auto trimmed = id.trim();
        const auto path = (trimmed.containsChar ('/') ? trimmed : "User/" + trimmed) + ".hux";

        if (! ignoresCase)
            return getPresetRootFolder().getChildFile (path);

        // As a file system that ignores case: each name finds the entry that is there in any case.
        auto file = getPresetRootFolder();

        for (const auto& name : juce::StringArray::fromTokens (path, "/", {}))
        {
            auto child = file.getChildFile (name);

            for (const auto& entry : file.findChildFiles (juce::File::findFilesAndDirectories, false))
                if (entry.getFileName().equalsIgnoreCase (name))
                    child = entry;

            file = child;
        }

        return file;
    }

    juce::Result loadPreset (const juce::String& id) override
    {
        calls.add ("load " + id);

        if (! getFileForPreset (id).existsAsFile())
            return juce::Result::fail ("it is not there");

        return failingLoads.count (id) == 0 ? juce::Result::ok() : juce::Result::fail ("it is damaged");
    }

    AtomicFileWriter::Result savePreset (const juce::String& id, bool overwrite) override
    {
        calls.add ("save " + id + (overwrite ? " 1" : " 0"));
        const auto file = getFileForPreset (id);

        if (refuseSaves)
            return AtomicFileWriter::Result::failure ("The disk is full.");

        if (beforeSave != nullptr)
            beforeSave (file);

        file.getParentDirectory().createDirectory();
        return AtomicFileWriter::write (file, "saved " + id, overwrite ? AtomicFileWriter::Existing::replace : AtomicFileWriter::Existing::keep);
    }

    bool deletePreset (const juce::String& id) override
    {
        calls.add ("delete " + id);
        return ! isFactoryPreset (id) && getFileForPreset (id).existsAsFile() && getFileForPreset (id).deleteFile();
    }

    bool isFactoryPreset (const juce::String& id) override
    {
        return ! id.containsChar ('/') || id.startsWithIgnoreCase ("Factory/") || id.startsWithIgnoreCase ("Gal/");
    }

    juce::StringArray calls;
    std::set<juce::String> failingLoads;
    bool refuseSaves = false;
    /** Runs at the start of each save, e.g. to let another program take the name first. */
    std::function<void (const juce::File&)> beforeSave;
    /** Preset files are found as on a file system that ignores case. */
    bool ignoresCase = false;

private:
    juce::TemporaryFile folder;
};
