#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

namespace huxDSP::presets
{
/** One preset of the list. */
struct PresetEntry
{
    juce::String id;   // folder and name joined by the separator, or a bare name
    juce::String name; // the part shown
    bool isFactory = false;
};

/** The presets found one folder level below the preset root, grouped by folder and in the order
    that previous and next step through and the popup lists: Factory first, the other folders in
    natural order, User last, then the presets without a folder; inside a folder (all folders of
    its name in any case together) by name in natural order. Message thread.
*/
class PresetCatalogue
{
public:
    using IsFactory = std::function<bool (const juce::String& id)>;

    /** "Folder/Name" of every file directly inside a direct sub-folder of root whose name ends
        with extension (ignoring case); files in the root itself and deeper are not listed, nor
        hidden files and folders (a name beginning with a dot). Among the hidden files, the
        stale temporary files of saves that never finished are removed. */
    static juce::StringArray listPresetIds (const juce::File& root, const juce::String& extension);

    /** Rebuilds the list from the root folder; a missing root or an empty list gives the one
        entry "Factory/Default", and so does a root that is no folder, which problem names. */
    void scan (const juce::File& root, const juce::String& extension, const juce::String& separator, const IsFactory& isFactory);

    /** The folders other than User, one name for the folders that differ only in case: Factory
        (in any case) first, then natural order. */
    juce::StringArray getFolderOrder() const;

    /** The presets of every folder named name ignoring case, by name in natural order. */
    std::vector<PresetEntry> entriesOfFolder (const juce::String& name) const;

    /** The group of the first folder equal to name ignoring case, or null. */
    const std::vector<PresetEntry>* findGroup (const juce::String& name) const;

    /** Position of id in the navigation order: of the entry with exactly this id, else of the
        first whose id differs from it only in case, else of the first whose id trimmed is id
        trimmed (the current preset's id comes back trimmed from the processor); -1 when there
        is none. */
    int indexOf (const juce::String& id) const;

    /** How many listed presets have this name, ignoring case. */
    int countNamed (const juce::String& name) const;

    std::map<juce::String, std::vector<PresetEntry>> folderGroups; // keyed by folder name as found
    std::vector<PresetEntry> ungroupedEntries;
    std::vector<PresetEntry> navigationOrder;
    /** Why the root could not be listed ("\"Presets\" is a file, not a folder."), or empty. */
    juce::String problem;

private:
    std::unordered_map<juce::String, int> nameCounts; // by upper-case name
};
} // namespace huxDSP::presets
