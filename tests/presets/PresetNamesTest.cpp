/*
 * Table tests for the preset-name helpers. sanitisePresetName turns typed text into a name usable
 * as a file name, or into an empty string when nothing usable is left. checkTypedPresetName gives
 * the same name plus the remark the save prompt shows, with an empty name when it refuses.
 * splitPresetId breaks an id into folder and name. The second test also checks that every accepted
 * name equals the sanitiser's output, so the name the prompt promises is the name that gets saved.
 */
#include "presets/PresetNames.h"

#include <gtest/gtest.h>

using huxDSP::presets::checkTypedPresetName;
using huxDSP::presets::quoteName;
using huxDSP::presets::sanitisePresetName;
using huxDSP::presets::splitPresetId;

namespace
{
const juce::String emoji (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8")); // 4 bytes in a file name

juce::String emojis (int count)
{
    return juce::String::repeatedString (emoji, count);
}

// Expected values show forbidden characters and white space becoming single spaces, trailing dots
// and a ".hux" extension in any case being dropped, and empty results for dots only, device names
// and names that would be hidden files.
TEST (PresetNames, SanitiserCleansTypedNamesAndRefusesUnusableOnes)
{
    // 63 letters, a space and six more letters. Cutting at 64 characters leaves a trailing space,
    // and the expected 63 letters show that this space is trimmed after the cut.
    const auto seventy = juce::String::repeatedString ("a", 63) + " bcdefg";
    const struct
    {
        juce::String typed, expected;
    } cases[] = {
        { "  my:lead?.hux  ", "my lead" },
        { "Lead...", "Lead" },
        { "Crunch.HUX", "Crunch" },
        { "a\t\"b\"*c|d", "a b c d" },
        { juce::String (juce::CharPointer_UTF8 ("wide\xe3\x80\x80gap\xc2\xa0here")), "wide gap here" },
        { "..", "" },
        { " . . ", "" },
        { "   ", "" },
        { "con", "" },
        { "Com1.x", "" },
        { "aux.txt", "" },
        { "LPT10", "LPT10" },
        { "Mr. X", "Mr. X" },
        { seventy, juce::String::repeatedString ("a", 63) },
        { juce::String::repeatedString ("b", 70), juce::String::repeatedString ("b", 64) },
        { ".Lead", "" },
        { "/.Lead", "" },
        { emojis (58), emojis (58) },
        { emojis (64), emojis (62) }, // as many as the file name holds
    };

    for (const auto& c : cases)
        EXPECT_EQ (sanitisePresetName (c.typed), c.expected) << "typed \"" << c.typed << "\"";
}

// The save prompt says what it refuses and what it changes; a name saved as typed gets no word.
TEST (PresetNames, TheCheckOfATypedNameSaysWhatItRefusesOrChanges)
{
    const struct
    {
        juce::String typed, name, remark; // name empty: refused
    } cases[] = {
        { "Lead", "Lead", "" },
        { "  Lead  ", "Lead", "" },
        { "Crunch.hux", "Crunch", "" },
        { "AC/DC: Back", "AC DC Back", "Will be saved as " + quoteName ("AC DC Back") + ": a file name cannot hold / or :." },
        { "a*b?c|d", "a b c d", "Will be saved as " + quoteName ("a b c d") + ": a file name cannot hold *, ? or |." },
        { "Lead...", "Lead", "Will be saved as " + quoteName ("Lead") + "." },
        { "My   Lead", "My Lead", "Will be saved as " + quoteName ("My Lead") + "." },
        { "", "", "Enter a preset name to continue." },
        { "   ", "", "Enter a preset name to continue." },
        { "..", "", quoteName ("..") + " cannot name a file: use letters or digits." },
        { "Con", "", quoteName ("Con") + " names a device on Windows and cannot name a preset." },
        { "aux.txt", "", quoteName ("aux") + " names a device on Windows and cannot name a preset." },
        { "Com1", "", quoteName ("Com1") + " names a device on Windows and cannot name a preset." },
        { "LPT10", "LPT10", "" },
        { juce::String::repeatedString ("b", 64), juce::String::repeatedString ("b", 64), "" },
        { juce::String::repeatedString ("b", 70), "", "A name holds at most 64 characters: this one has 70." },
        // The menu never lists a hidden file.
        { ".Lead", "", "A name cannot begin with a dot: the file would be hidden." },
        { "..Lead", "", "A name cannot begin with a dot: the file would be hidden." },
        { " /.Lead", "", "A name cannot begin with a dot: the file would be hidden." },
        // A file name holds 255 bytes: an emoji takes four of them.
        { emojis (58), emojis (58), "" },
        { emojis (62) + "ab", emojis (62) + "ab", "" },
        { emojis (63) + "a", "", "This name is too long for a file: remove 2 characters." },
        { emojis (63), "", "This name is too long for a file: remove 1 character." },
        { emojis (64), "", "This name is too long for a file: remove 2 characters." },
    };

    // Worked case: with a 255-byte file name and four bytes per emoji, 63 emojis plus ".hux" is
    // 256 bytes, one emoji too many. For emojis (63) + "a" the remark asks for two characters,
    // because dropping the "a" alone still leaves 256 bytes.
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("typed \"" + c.typed + "\"");
        const auto check = checkTypedPresetName (c.typed);
        EXPECT_EQ (check.name, c.name);
        EXPECT_EQ (check.remark, c.remark);

        // Only accepted names are compared. For 70 "b"s the check refuses while the sanitiser cuts
        // the text to 64, so the two differ for refused text.
        if (c.name.isNotEmpty())
        {
            EXPECT_EQ (check.name, sanitisePresetName (c.typed)) << "the name the save uses";
        }
    }
}

// Worked case: "A/B/C" gives folder A and name C, and the middle part is dropped. An empty folder,
// an empty name, no separator at all or an empty separator give no result.
TEST (PresetNames, SplitTakesTheFolderBeforeTheFirstSeparatorAndTheNameAfterTheLast)
{
    const struct
    {
        const char *id, *separator, *folder, *name; // folder null: no split
    } cases[] = {
        { "Gal/Lead", "/", "Gal", "Lead" },
        { "A/B/C", "/", "A", "C" },
        { "Default", "/", nullptr, nullptr },
        { "/Lead", "/", nullptr, nullptr },
        { "User/", "/", nullptr, nullptr },
        { "A//", "/", nullptr, nullptr },
        { "Gal/Lead", "", nullptr, nullptr },
        { "Gal::Lead", "::", "Gal", "Lead" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto parts = splitPresetId (c.id, c.separator);
        // Whether a value exists must match whether a folder is expected, so a split that wrongly
        // succeeds or fails stops this row.
        ASSERT_EQ (parts.has_value(), c.folder != nullptr);

        if (parts.has_value())
        {
            EXPECT_EQ (parts->folder, c.folder);
            EXPECT_EQ (parts->name, c.name);
        }
    }
}
} // namespace
