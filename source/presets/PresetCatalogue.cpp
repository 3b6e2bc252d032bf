/*
 * Scans a preset root of one folder level into folder groups, ungrouped entries, a navigation
 * order and name counts. scan clears and refills all of them, together with problem, so every
 * query reflects the last scan. Ids are "folder/file" without the extension; splitPresetId divides
 * them into folder and name, and folder names compare ignoring case throughout.
 */
#include "presets/PresetCatalogue.h"

#include "presets/PresetNames.h"
#include "files/AtomicFileWriter.h"
#include "files/AtomicWriterTemporaries.h"

#include <algorithm>
#include <filesystem>

namespace huxDSP::presets
{
namespace
{
const PresetEntry defaultEntry { "Factory/Default", "Default", true };

void sortNaturally (std::vector<PresetEntry>& entries, juce::String PresetEntry::*key)
{
    const auto before = [key] (const PresetEntry& a, const PresetEntry& b) { return comparePresetNames (a.*key, b.*key) < 0; };

    // A folder's own group comes sorted: the popup of thousands of presets opens at once.
    if (! std::is_sorted (entries.begin(), entries.end(), before))
        std::stable_sort (entries.begin(), entries.end(), before);
}

void append (std::vector<PresetEntry>& to, const std::vector<PresetEntry>& from)
{
    to.insert (to.end(), from.begin(), from.end());
}

bool isHidden (const juce::String& name)
{
    return name.startsWithChar ('.');
}

/** The names of folder's folders, or of its regular files, symlinks followed. Where the system
    tells the kind of each entry, no entry costs a call of its own: a folder may hold thousands. */
juce::StringArray childNames (const juce::File& folder, bool folders)
{
    juce::StringArray names;
    std::error_code error;

    // Any error ends the listing quietly, keeping the names found so far; an entry whose kind
    // cannot be read is left out.
    for (std::filesystem::directory_iterator entry (folder.getFullPathName().toStdString(), error), end; ! error && entry != end; entry.increment (error))
    {
        std::error_code kindError;

        if (folders ? entry->is_directory (kindError) : entry->is_regular_file (kindError))
            names.add (juce::String::fromUTF8 (entry->path().filename().c_str()));
    }

    return names;
}

// The key two names share when they are equal ignoring case, as String::equalsIgnoreCase compares.
juce::String caseKey (const juce::String& name)
{
    return name.toUpperCase();
}
} // namespace

juce::StringArray PresetCatalogue::listPresetIds (const juce::File& root, const juce::String& extension)
{
    juce::StringArray ids;

    if (! root.isDirectory())
        return ids;

    for (const auto& folder : childNames (root, true))
    {
        // Blank and dot-named folders are skipped whole.
        if (folder.trim().isEmpty() || isHidden (folder))
            continue;

        for (const auto& file : childNames (root.getChildFile (folder), false))
        {
            // Dot files are never listed but go to AtomicWriterTemporaries::removeIfStale; the
            // extension matches ignoring case and its length is cut off, so "Pad.HXP" with ".hxp"
            // in folder Bass gives "Bass/Pad".
            if (isHidden (file))
                AtomicWriterTemporaries::removeIfStale (root.getChildFile (folder).getChildFile (file));
            else if (file.endsWithIgnoreCase (extension))
                ids.add (folder + "/" + file.dropLastCharacters (extension.length()));
        }
    }

    return ids;
}

void PresetCatalogue::scan (const juce::File& root, const juce::String& extension, const juce::String& separator, const IsFactory& isFactory)
{
    folderGroups.clear();
    ungroupedEntries.clear();
    navigationOrder.clear();
    nameCounts.clear();
    problem = AtomicFileWriter::whyNotAFolder (root);

    if (root.isDirectory())
    {
        for (const auto& id : listPresetIds (root, extension))
        {
            // With no isFactory, nothing counts as factory.
            const auto factory = isFactory != nullptr && isFactory (id);

            // Ids that splitPresetId cannot divide go ungrouped, with the whole id as their name.
            if (const auto parts = splitPresetId (id, separator))
                folderGroups[parts->folder].push_back ({ id, parts->name, factory });
            else
                ungroupedEntries.push_back ({ id, id, factory });
        }
    }
    else
    {
        // A root that is not a folder still yields the built-in Factory/Default entry.
        ungroupedEntries.push_back (defaultEntry);
    }

    for (auto& [folder, entries] : folderGroups)
        sortNaturally (entries, &PresetEntry::name);

    // Ungrouped entries sort by id, grouped ones by name within their folder.
    sortNaturally (ungroupedEntries, &PresetEntry::id);

    std::vector<PresetEntry> ungroupedFactory, ungroupedOther;

    for (const auto& entry : ungroupedEntries)
        (entry.isFactory ? ungroupedFactory : ungroupedOther).push_back (entry);

    // The presets without a folder that count as factory go with the first Factory folder.
    const auto folders = getFolderOrder();
    // getFolderOrder puts a Factory folder, in any case, at the front when there is one, so index
    // 0 is the only place to check.
    const auto hasFactoryFolder = ! folders.isEmpty() && folders[0].equalsIgnoreCase ("Factory");

    // In both branches the ungrouped factory presets land at the very front of navigationOrder.
    if (! hasFactoryFolder)
        append (navigationOrder, ungroupedFactory);

    for (int i = 0; i < folders.size(); ++i)
    {
        if (i == 0 && hasFactoryFolder)
            append (navigationOrder, ungroupedFactory);

        append (navigationOrder, entriesOfFolder (folders[i]));
    }

    // User follows every other folder, since getFolderOrder leaves it out, and ungrouped
    // non-factory presets close the order.
    append (navigationOrder, entriesOfFolder ("User"));
    append (navigationOrder, ungroupedOther);

    // An empty scan falls back to the default entry alone.
    if (navigationOrder.empty())
    {
        navigationOrder = { defaultEntry };
        ungroupedEntries = { defaultEntry };
        folderGroups.clear();
    }

    // Counts key on the upper-cased name, so "Pad" in two folders, or "PAD" beside "pad", counts
    // 2.
    for (const auto& entry : navigationOrder)
        ++nameCounts[caseKey (entry.name)];
}

juce::StringArray PresetCatalogue::getFolderOrder() const
{
    juce::StringArray folders;

    // A case-sensitive file system may hold "Rock" beside "rock": one folder here.
    for (const auto& [folder, entries] : folderGroups)
        if (! folder.equalsIgnoreCase ("User") && ! folders.contains (folder, true))
            folders.add (folder);

    std::stable_sort (folders.begin(), folders.end(), [] (const juce::String& a, const juce::String& b) { return compareFolderNames (a, b) < 0; });

    // Factory is moved to the front after sorting; the rest keep compareFolderNames order.
    for (int i = 0; i < folders.size(); ++i)
    {
        if (folders[i].equalsIgnoreCase ("Factory"))
        {
            folders.move (i, 0);
            break;
        }
    }

    return folders;
}

std::vector<PresetEntry> PresetCatalogue::entriesOfFolder (const juce::String& name) const
{
    std::vector<PresetEntry> entries;

    // Groups whose folder differs from name only in case are merged, then re-sorted by name.
    for (const auto& [folder, group] : folderGroups)
        if (folder.equalsIgnoreCase (name))
            append (entries, group);

    sortNaturally (entries, &PresetEntry::name);
    return entries;
}

const std::vector<PresetEntry>* PresetCatalogue::findGroup (const juce::String& name) const
{
    // Only the first group matching ignoring case is returned; other spellings are not merged,
    // unlike in entriesOfFolder.
    for (const auto& [folder, entries] : folderGroups)
        if (folder.equalsIgnoreCase (name))
            return &entries;

    return nullptr;
}

int PresetCatalogue::indexOf (const juce::String& id) const
{
    // position gives the index in navigationOrder of the first entry that matches, or -1.
    const auto position = [this] (auto matches) {
        const auto found = std::find_if (navigationOrder.begin(), navigationOrder.end(), matches);
        return found != navigationOrder.end() ? (int) (found - navigationOrder.begin()) : -1;
    };

    // "Bad Name" and "bad name" are two presets where the file system tells case apart.
    if (const auto exact = position ([&id] (const PresetEntry& entry) { return entry.id == id; }); exact >= 0)
        return exact;

    if (const auto otherCase = position ([&id] (const PresetEntry& entry) { return entry.id.equalsIgnoreCase (id); }); otherCase >= 0)
        return otherCase;

    // The last try compares ids with blanks trimmed at both ends, case-sensitive again; no match
    // gives -1.
    const auto trimmed = id.trim();
    return position ([&trimmed] (const PresetEntry& entry) { return entry.id.trim() == trimmed; });
}

int PresetCatalogue::countNamed (const juce::String& name) const
{
    // The query is upper-cased the same way; a name never counted gives 0.
    const auto found = nameCounts.find (caseKey (name));
    return found != nameCounts.end() ? found->second : 0;
}
} // namespace huxDSP::presets
