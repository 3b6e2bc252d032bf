/*
 * Turns typed text into preset names that can serve as file names. cleanName trims the text, drops
 * a ".hux" ending, turns control, white-space and reserved characters into single blanks, and
 * strips trailing dots. sanitisePresetName then refuses unusable, hidden and device names and cuts
 * the result to the length and file-name limits. checkTypedPresetName runs the same checks in
 * order and explains each refusal or change. Also splits preset ids and orders folder and preset
 * names.
 */
#include "presets/PresetNames.h"

#include "files/AtomicFileWriter.h"
#include "processor/PresetFolders.h"

namespace huxDSP::presets
{
namespace
{
constexpr int maxNameLength = 64;

// Every Unicode white-space character, independent of the C library's locale.
bool isWhiteSpace (juce::juce_wchar c) noexcept
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680
           || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f
           || c == 0x205f || c == 0x3000;
}

const juce::String reservedCharacters ("\"*/:<>?\\|");

// Control characters, white space and the reserved characters all become blanks.
bool becomesBlank (juce::juce_wchar c) noexcept
{
    return c < 32 || isWhiteSpace (c) || reservedCharacters.containsChar (c);
}

juce::String trimWhiteSpace (const juce::String& text)
{
    auto start = 0;
    auto end = text.length();

    while (start < end && isWhiteSpace (text[start]))
        ++start;

    while (end > start && isWhiteSpace (text[end - 1]))
        --end;

    return text.substring (start, end);
}

bool isUnusable (const juce::String& name)
{
    return name.isEmpty() || name == "." || name == "..";
}

// The preset list skips hidden files.
bool isHidden (const juce::String& name)
{
    return name.startsWithChar ('.');
}

bool fitsFileName (const juce::String& name)
{
    return AtomicFileWriter::fitsFileName (name + PresetFolders::fileExtension);
}

/** How many characters must go from the end of name before its file name fits. */
int charactersBeyondFileName (const juce::String& name)
{
    auto count = 0;

    // Drops one more character from the end on each pass until the file name fits. The count never
    // exceeds name.length().
    while (count < name.length() && ! fitsFileName (name.dropLastCharacters (count)))
        ++count;

    return count;
}

bool isReservedDeviceName (const juce::String& name)
{
    static const auto reserved = [] {
        juce::StringArray names { "CON", "PRN", "AUX", "NUL" };

        for (int i = 1; i <= 9; ++i)
            names.addArray (juce::StringArray { "COM" + juce::String (i), "LPT" + juce::String (i) });

        return names;
    }();

    // Only the part before the first dot counts, trimmed and upper-cased, so "con.txt" and " Lpt3
    // " match while "Console" does not.
    return reserved.contains (trimWhiteSpace (name.upToFirstOccurrenceOf (".", false, false)).toUpperCase());
}

/** The typed text with ".hux", the characters that become blanks, runs of blanks and trailing
    dots dealt with; neither cut nor checked for device names. */
juce::String cleanName (const juce::String& text)
{
    auto name = trimWhiteSpace (text);

    if (name.endsWithIgnoreCase (".hux"))
        name = trimWhiteSpace (name.dropLastCharacters (4));

    juce::String cleaned;

    // A blank is added only when the last character is not already one, so a run of blanking
    // characters gives one space.
    for (auto c : name)
    {
        if (! becomesBlank (c))
            cleaned += juce::String::charToString (c);
        else if (! cleaned.endsWithChar (' '))
            cleaned += " ";
    }

    while (cleaned.contains ("  "))
        cleaned = cleaned.replace ("  ", " ");

    cleaned = cleaned.trim();

    // Example: "My:Lead..hux" loses ".hux", becomes "My Lead." and ends as "My Lead".
    while (cleaned.isNotEmpty() && (cleaned.endsWithChar ('.') || cleaned.endsWithChar (' ')))
        cleaned = cleaned.dropLastCharacters (1).trimEnd();

    return cleaned.trim();
}

/** "/", "/ or :", "/, : or ?": the reserved characters of text in the order they first appear. */
juce::String listReservedCharacters (const juce::String& text)
{
    juce::StringArray found;

    for (auto c : text)
        if (reservedCharacters.containsChar (c))
            found.addIfNotAlreadyThere (juce::String::charToString (c));

    // With a single character there is nothing to join with "or". Example: "a:b/c:" gives ": or
    // /".
    if (found.size() < 2)
        return found.joinIntoString ({});

    const auto last = found[found.size() - 1];
    found.remove (found.size() - 1);
    return found.joinIntoString (", ") + " or " + last;
}
} // namespace

std::optional<PresetIdParts> splitPresetId (const juce::String& id, const juce::String& separator)
{
    if (separator.isEmpty())
        return std::nullopt;

    const auto first = id.indexOf (separator);

    // Refuses a separator at the start or one that ends the id. Example with "/": "A/" fails
    // because 1 + 1 >= 2.
    if (first <= 0 || first + separator.length() >= id.length())
        return std::nullopt;

    // The folder runs up to the first separator and the name starts after the last one, so "A/B/C"
    // gives "A" and "C". An id ending in a later separator leaves an empty name, which is refused
    // below.
    PresetIdParts parts { id.substring (0, first), id.fromLastOccurrenceOf (separator, false, false) };

    if (parts.folder.isEmpty() || parts.name.isEmpty())
        return std::nullopt;

    return parts;
}

juce::String sanitisePresetName (const juce::String& text)
{
    auto cleaned = cleanName (text);

    if (isUnusable (cleaned) || isHidden (cleaned) || isReservedDeviceName (cleaned))
        return {};

    // The trim after cutting removes any blank left at the cut.
    if (cleaned.length() > maxNameLength)
        cleaned = cleaned.substring (0, maxNameLength).trim();

    // The name is cut to the file-name limit after the character limit, and checked again since
    // trimming may leave it unusable.
    cleaned = cleaned.dropLastCharacters (charactersBeyondFileName (cleaned)).trim();
    return isUnusable (cleaned) ? juce::String() : cleaned;
}

PresetNameCheck checkTypedPresetName (const juce::String& text)
{
    const auto typed = trimWhiteSpace (text);
    const auto cleaned = cleanName (typed);

    // The checks run in a fixed order, and the first one that fails gives the only message.
    if (typed.isEmpty())
        return { {}, "Enter a preset name to continue." };

    if (isUnusable (cleaned))
        return { {}, quoteName (typed) + " cannot name a file: use letters or digits." };

    if (isHidden (cleaned))
        return { {}, "A name cannot begin with a dot: the file would be hidden." };

    // Presets travel between computers as files: one of these names could not be copied to Windows.
    if (isReservedDeviceName (cleaned))
        return { {}, quoteName (cleaned.upToFirstOccurrenceOf (".", false, false).trim()) + " names a device on Windows and cannot name a preset." };

    if (cleaned.length() > maxNameLength)
        return { {}, "A name holds at most " + juce::String (maxNameLength) + " characters: this one has " + juce::String (cleaned.length()) + "." };

    // An emoji takes four bytes of a file name's 255.
    if (const auto beyond = charactersBeyondFileName (cleaned); beyond > 0)
        return { {}, "This name is too long for a file: remove " + juce::String (beyond) + (beyond == 1 ? " character." : " characters.") };

    // The typed text without ".hux", so that "Lead.hux" equals its cleaned "Lead" and gets no
    // notice.
    const auto asTyped = typed.endsWithIgnoreCase (".hux") ? trimWhiteSpace (typed.dropLastCharacters (4)) : typed;

    if (cleaned == asTyped)
        return { cleaned, {} };

    const auto reserved = listReservedCharacters (asTyped);
    // A changed name is still returned, with a notice. Example: "AC/DC" gives "AC DC" and names
    // "/" as the character a file name cannot hold.
    return { cleaned, "Will be saved as " + quoteName (cleaned) + (reserved.isEmpty() ? juce::String (".") : ": a file name cannot hold " + reserved + ".") };
}

juce::String quoteName (const juce::String& text)
{
    // Wraps the text between two fixed characters given as UTF-8 bytes.
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + text + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d"));
}

int compareFolderNames (const juce::String& a, const juce::String& b)
{
    // Both names are lower-cased first, so the natural comparison ignores case.
    return a.toLowerCase().compareNatural (b.toLowerCase());
}

int comparePresetNames (const juce::String& a, const juce::String& b)
{
    // Ties from the caseless natural comparison are broken by an exact comparison, so names
    // differing only in case, such as "lead" and "Lead", still get a fixed order.
    const auto caseless = a.compareNatural (b);
    return caseless != 0 ? caseless : a.compare (b);
}
} // namespace huxDSP::presets
