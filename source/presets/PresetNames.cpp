#include "presets/PresetNames.h"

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

bool becomesBlank (juce::juce_wchar c) noexcept
{
    return c < 32 || isWhiteSpace (c) || juce::String ("\"*/:<>?\\|").containsChar (c);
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

bool isReservedDeviceName (const juce::String& name)
{
    static const auto reserved = [] {
        juce::StringArray names { "CON", "PRN", "AUX", "NUL" };

        for (int i = 1; i <= 9; ++i)
            names.addArray (juce::StringArray { "COM" + juce::String (i), "LPT" + juce::String (i) });

        return names;
    }();

    return reserved.contains (trimWhiteSpace (name.upToFirstOccurrenceOf (".", false, false)).toUpperCase());
}
} // namespace

std::optional<PresetIdParts> splitPresetId (const juce::String& id, const juce::String& separator)
{
    if (separator.isEmpty())
        return std::nullopt;

    const auto first = id.indexOf (separator);

    if (first <= 0 || first + separator.length() >= id.length())
        return std::nullopt;

    PresetIdParts parts { id.substring (0, first), id.fromLastOccurrenceOf (separator, false, false) };

    if (parts.folder.isEmpty() || parts.name.isEmpty())
        return std::nullopt;

    return parts;
}

juce::String sanitisePresetName (const juce::String& text)
{
    auto name = trimWhiteSpace (text);

    if (name.endsWithIgnoreCase (".hux"))
        name = trimWhiteSpace (name.dropLastCharacters (4));

    juce::String cleaned;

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

    while (cleaned.isNotEmpty() && (cleaned.endsWithChar ('.') || cleaned.endsWithChar (' ')))
        cleaned = cleaned.dropLastCharacters (1).trimEnd();

    cleaned = cleaned.trim();

    if (isUnusable (cleaned) || isReservedDeviceName (cleaned))
        return {};

    if (cleaned.length() > maxNameLength)
        cleaned = cleaned.substring (0, maxNameLength).trim();

    return isUnusable (cleaned) ? juce::String() : cleaned;
}

int compareFolderNames (const juce::String& a, const juce::String& b)
{
    return a.toLowerCase().compareNatural (b.toLowerCase());
}

int comparePresetNames (const juce::String& a, const juce::String& b)
{
    const auto caseless = a.compareNatural (b);
    return caseless != 0 ? caseless : a.compare (b);
}
} // namespace huxDSP::presets
