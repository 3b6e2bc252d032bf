#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace huxDSP::presets
{
/** The folder and the name of a preset id. */
struct PresetIdParts
{
    juce::String folder;
    juce::String name;
};

/** Folder = the text before the first separator, name = the text after the last one ("A/B/C"
    gives "A" and "C"); nothing when the separator is empty, absent or first, or when either
    part would be empty. */
std::optional<PresetIdParts> splitPresetId (const juce::String& id, const juce::String& separator);

/** The name a typed text is saved under, or an empty String when it cannot name a preset file:
    ".hux" and blanks at the ends go, characters that file systems reserve and every kind of
    white space become one blank, trailing dots go, device names (CON, COM1...) and names of
    hidden files (a leading dot) are refused, and at most 64 characters are kept, fewer when
    the file name would not fit (AtomicFileWriter::fitsFileName). */
juce::String sanitisePresetName (const juce::String& text);

/** What the save prompt makes of a typed text: the name it saves under, and what to tell the
    player about the text (empty when the text is saved as typed, give or take blanks at its ends
    and a typed ".hux"). */
struct PresetNameCheck
{
    juce::String name;   // empty when the text is refused
    juce::String remark; // why it is refused, or how it was changed
};

/** Refuses a text that cleans to nothing, a name of a hidden file, a device name of Windows, a
    name longer than 64 characters and one whose file name would not fit, each with its reason;
    otherwise the name is sanitisePresetName's, with a remark when cleaning changed it. */
PresetNameCheck checkTypedPresetName (const juce::String& text);

/** The text between typographic double quotes, as the editor's notices name files. */
juce::String quoteName (const juce::String& text);

/** Natural order of the lower-cased folder names, digits by value: below 0 when a comes first. */
int compareFolderNames (const juce::String& a, const juce::String& b);

/** Natural order of preset names ignoring case, digits by value; two names that differ only in
    case (two presets where the file system tells case apart) keep one fixed order between them.
    Below 0 when a comes first. */
int comparePresetNames (const juce::String& a, const juce::String& b);
} // namespace huxDSP::presets
