#include "presets/PresetNames.h"

#include <gtest/gtest.h>

using huxDSP::presets::sanitisePresetName;
using huxDSP::presets::splitPresetId;

namespace
{
TEST (PresetNames, SanitiserCleansTypedNamesAndRefusesUnusableOnes)
{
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
    };

    for (const auto& c : cases)
        EXPECT_EQ (sanitisePresetName (c.typed), c.expected) << "typed \"" << c.typed << "\"";
}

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
        ASSERT_EQ (parts.has_value(), c.folder != nullptr);

        if (parts.has_value())
        {
            EXPECT_EQ (parts->folder, c.folder);
            EXPECT_EQ (parts->name, c.name);
        }
    }
}
} // namespace
