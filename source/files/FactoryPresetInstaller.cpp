/*
 * Installs the presets embedded in the program into a preset root folder. listFactoryPresets turns
 * the embedded resources that parse as a state block or guarded XML with the expected tag into a
 * plan of relative name, file name and category folder, sorted and without duplicates.
 * installEmbeddedPresets turns links standing for rewritten folders into real folders, lets
 * relocateMisplacedPresets move stray factory copies into their category, then writes each planned
 * preset. Every write goes through AtomicFileWriter with links replaced, and writeIfDifferent
 * skips a file that already holds the same bytes.
 */
#include "FactoryPresetInstaller.h"

#include "AtomicFileWriter.h"
#include "GuardedXml.h"
#include "processor/PluginStateFormat.h"
#include "processor/PresetFolders.h"
#include "SmallFileReader.h"

namespace
{
using EmbeddedPreset = FactoryPresetInstaller::EmbeddedPreset;
using PlanEntry = FactoryPresetInstaller::PlanEntry;

// Matches the entry's relative name first, then its bare file name, both ignoring case, so
// "factory/clean.hux" finds a resource named "Factory/Clean.hux"; null makes every caller skip the
// entry.
const EmbeddedPreset* findResource (const std::vector<EmbeddedPreset>& resources, const PlanEntry& entry)
{
    for (const auto* name : { &entry.relativeName, &entry.fileName })
        for (const auto& resource : resources)
            if (resource.sourceFileName.equalsIgnoreCase (*name))
                return &resource;

    return nullptr;
}

/** A link is never the preset: in the program's folders it gives way to the file. */
bool hasSameBytes (const juce::File& file, const void* data, size_t size)
{
    // The size is compared first, so a file of another length is never read, and the read is
    // capped at the resource's size.
    if (file.isSymbolicLink() || file.getSize() != (juce::int64) size)
        return false;

    const auto bytes = SmallFileReader::read (file, (juce::int64) size);
    return bytes.has_value() && bytes->matches (data, size);
}

/** True for the folders that every install brings back to the embedded presets. */
bool isRewrittenFolder (const juce::String& category)
{
    return category.equalsIgnoreCase (PresetFolders::factoryFolder) || category.equalsIgnoreCase (PresetFolders::galFolder);
}

/** Moves a stray copy that holds the resource's bytes; across devices the bytes are written anew. */
void moveOrCopy (const juce::File& candidate, const juce::File& target, const EmbeddedPreset& resource)
{
    // Only when the move fails is the copy written with Existing::keep, so a target that appeared
    // meanwhile is not overwritten, and the stray copy is deleted only once the new file was
    // written.
    if (candidate.moveFileTo (target))
        return;

    if (AtomicFileWriter::write (target, resource.data, (size_t) resource.size, AtomicFileWriter::Existing::keep, AtomicFileWriter::Links::replaced).wasWritten())
        candidate.deleteFile();
}
} // namespace

std::vector<EmbeddedPreset> FactoryPresetInstaller::listEmbeddedPresets()
{
    return listEmbeddedResources (PresetFolders::fileExtension);
}

bool FactoryPresetInstaller::isValidEmbeddedPreset (const char* data, int size, const juce::String& expectedTag)
{
    if (data == nullptr || size <= 0)
        return false;

    // The binary state container is tried before plain UTF-8 XML; for XML the root tag is compared
    // ignoring case.
    if (PluginStateFormat::parseStateBlock (data, size, expectedTag).root != nullptr)
        return true;

    const auto xml = GuardedXml::parse (juce::String::fromUTF8 (data, size));
    return xml != nullptr && xml->getTagName().equalsIgnoreCase (expectedTag);
}

std::vector<PlanEntry> FactoryPresetInstaller::listFactoryPresets (const juce::String& expectedTag)
{
    std::vector<PlanEntry> plan;

    for (const auto& resource : listEmbeddedPresets())
    {
        if (! isValidEmbeddedPreset (resource.data, resource.size, expectedTag))
            continue;

        // Backslashes become slashes, so "Factory\Clean.hux" gives relative name
        // "Factory/Clean.hux", file name "Clean.hux" and a category cleaned from "Factory".
        const auto relativeName = resource.sourceFileName.replaceCharacter ('\\', '/').trim();
        const auto fileName = relativeName.fromLastOccurrenceOf ("/", false, false).trim();

        if (fileName.isEmpty())
            continue;

        const auto lastSlash = relativeName.lastIndexOfChar ('/');
        // A slash at index 0, as in "/Clean.hux", yields no folder part, so the category falls
        // back to the file name's factory category and then to the factory folder.
        auto category = lastSlash > 0 ? PresetFolders::cleanFolderName (relativeName.substring (0, lastSlash)) : juce::String();

        if (category.isEmpty())
            category = PresetFolders::cleanFolderName (PresetFolders::getFactoryPresetCategory (fileName));

        if (category.isEmpty())
            category = PresetFolders::factoryFolder;

        plan.push_back ({ relativeName, fileName, category });
    }

    // Natural ordering ignoring case, so "Lead 2" sorts before "Lead 10".
    const auto caseless = [] (const juce::String& a, const juce::String& b) { return a.compareNatural (b, false); };

    std::stable_sort (plan.begin(), plan.end(), [&] (const auto& a, const auto& b) {
        if (const auto byCategory = caseless (a.category, b.category); byCategory != 0)
            return byCategory < 0;

        return caseless (a.fileName, b.fileName) < 0;
    });

    // std::unique drops only neighbours; the sort puts entries equal by category and file name
    // next to each other, and being stable it keeps the first resource of each run.
    plan.erase (std::unique (plan.begin(), plan.end(), [] (const auto& a, const auto& b) {
                    return a.category.equalsIgnoreCase (b.category) && a.fileName.equalsIgnoreCase (b.fileName);
                }),
                plan.end());
    return plan;
}

void FactoryPresetInstaller::installEmbeddedPresets (const juce::File& root, const juce::String& expectedTag, const std::vector<PlanEntry>& plan)
{
    if (! PresetFolders::ensureFolder (root))
        return;

    // A link standing for a folder that the install rewrites gives way to a folder of the
    // program's own: the player's folder it led to keeps its files.
    for (const auto& entry : plan)
        if (const auto folder = root.getChildFile (entry.category); isRewrittenFolder (entry.category) && folder.isSymbolicLink())
            folder.deleteFile();

    // The resources are listed and validated again because the plan is passed in and need not come
    // from listFactoryPresets.
    const auto resources = listEmbeddedPresets();
    relocateMisplacedPresets (root, plan);

    for (const auto& entry : plan)
    {
        if (entry.fileName.isEmpty() || entry.category.isEmpty())
            continue;

        const auto* resource = findResource (resources, entry);

        if (resource == nullptr || ! isValidEmbeddedPreset (resource->data, resource->size, expectedTag))
            continue;

        const auto folder = root.getChildFile (entry.category);

        if (! PresetFolders::ensureFolder (folder))
            continue;

        const auto target = folder.getChildFile (entry.fileName);
        const auto isFactoryFolder = entry.category.equalsIgnoreCase (PresetFolders::factoryFolder);
        // The processor rewrites the default file from its parameter tree right after this, so
        // the embedded one only stands in for a missing file.
        const auto isDefault = isFactoryFolder && entry.fileName.equalsIgnoreCase (PresetFolders::defaultPresetFileName);
        // The factory and gal folders are brought back to the embedded bytes on every install,
        // except the default preset; elsewhere a preset is written only where no file stands.
        const auto alwaysWrite = isRewrittenFolder (entry.category) && ! isDefault;

        if (alwaysWrite || ! target.existsAsFile())
            writeIfDifferent (target, resource->data, (size_t) resource->size);
    }
}

void FactoryPresetInstaller::relocateMisplacedPresets (const juce::File& root, const std::vector<PlanEntry>& plan)
{
    if (! PresetFolders::ensureFolder (root))
        return;

    const auto resources = listEmbeddedPresets();
    const auto subfolders = root.findChildFiles (juce::File::findDirectories, false);

    for (const auto& entry : plan)
    {
        if (entry.fileName.isEmpty() || entry.category.isEmpty())
            continue;

        const auto* resource = findResource (resources, entry);
        const auto destination = root.getChildFile (entry.category);
        const auto target = destination.getChildFile (entry.fileName);

        if (resource == nullptr || ! PresetFolders::ensureFolder (destination))
            continue;

        // Candidates are the root itself and every subfolder other than the entry's category and
        // the user folder.
        juce::Array<juce::File> candidates { root.getChildFile (entry.fileName) };

        for (const auto& folder : subfolders)
        {
            const auto name = folder.getFileName().trim();

            if (! name.equalsIgnoreCase (entry.category) && ! name.equalsIgnoreCase (PresetFolders::userFolder))
                candidates.add (folder.getChildFile (entry.fileName));
        }

        for (const auto& candidate : candidates)
        {
            // A copy is left where it is when its folder already has the preset, or when it
            // differs from the factory bytes: then it may be the user's own work.
            if (! candidate.existsAsFile() || target.existsAsFile() || ! hasSameBytes (candidate, resource->data, (size_t) resource->size))
                continue;

            moveOrCopy (candidate, target, *resource);
        }
    }
}

bool FactoryPresetInstaller::writeIfDifferent (const juce::File& file, const void* data, size_t size)
{
    // The comparison short-circuits, so identical contents cause no write; true when the file
    // holds the bytes afterwards.
    return hasSameBytes (file, data, size) || AtomicFileWriter::write (file, data, size, AtomicFileWriter::Existing::replace, AtomicFileWriter::Links::replaced).wasWritten();
}
