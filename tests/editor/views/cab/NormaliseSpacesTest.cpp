/*
 * Tests normaliseSpaces, which trims a string and turns each run of space characters into one
 * plain space, across ASCII whitespace, several multi-byte spaces, and characters that must be
 * left alone. The second test compares every code point with the C library's UTF-8 classification
 * while the process runs in the "C" locale.
 */
#include "editor/views/cab/NormaliseSpaces.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>

namespace
{
// Builds the string from UTF-8 bytes, so the escaped multi-byte sequences are decoded as UTF-8.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

TEST (NormaliseSpaces, CollapsesRunsOfAnySpaceAndTrims)
{
    // Empty and all-space inputs become empty. The zero-width case and the accented name keep
    // their non-space characters unchanged.
    const std::pair<juce::String, juce::String> cases[] = {
        { "", "" },
        { "   ", "" },
        { "Room  A", "Room A" },
        { " \t4x12\r\nV30 ", "4x12 V30" },
        { utf8 ("No\xc2\xa0"
                "break\xe2\x80\xaf"
                "narrow\xe2\x80\x87"
                "figure"),
          "No break narrow figure" },
        { utf8 ("Ideo\xe3\x80\x80"
                "graphic\xe2\x80\x83"
                "em\xe2\x80\xa8"
                "line"),
          "Ideo graphic em line" },
        { utf8 ("Zero\xe2\x80\x8bwidth stays"), utf8 ("Zero\xe2\x80\x8bwidth stays") },
        { utf8 ("Caf\xc3\xa9  Cab"), utf8 ("Caf\xc3\xa9 Cab") },
    };

    for (const auto& [input, expected] : cases)
        EXPECT_EQ (normaliseSpaces (input), expected) << input;
}

TEST (NormaliseSpaces, KnowsTheUtf8LocaleSpacesWhateverTheLocale)
{
    // The table must match the C library's UTF-8 classification (plus the no-break spaces),
    // while the process itself runs in the "C" locale, as a plug-in does.
    const auto* previous = std::setlocale (LC_CTYPE, nullptr);
    // Copied at once, because the string setlocale returns can be overwritten by the next call.
    const std::string saved (previous != nullptr ? previous : "C");

    // Skips the test where the system has no such locale.
    if (std::setlocale (LC_CTYPE, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no C.UTF-8 locale";

    std::vector<juce::juce_wchar> spaces;
    // Under C.UTF-8, collects every code point below 0x3100 that iswspace accepts, plus three code
    // points added explicitly.
    for (juce::juce_wchar c = 1; c < 0x3100; ++c)
        if (std::iswspace ((wint_t) c) || c == 0xa0 || c == 0x2007 || c == 0x202f)
            spaces.push_back (c);

    // Back to the "C" locale, so the checks below show that normaliseSpaces does not depend on the
    // locale.
    std::setlocale (LC_CTYPE, "C");

    for (juce::juce_wchar c = 1; c < 0x3100; ++c)
    {
        const auto isSpace = std::find (spaces.begin(), spaces.end(), c) != spaces.end();
        const auto text = "a" + juce::String::charToString (c) + "b";
        // A character between a and b must become one plain space if it is in the table, and
        // otherwise must stay as it is.
        EXPECT_EQ (normaliseSpaces (text), isSpace ? "a b" : text) << "U+" << juce::String::toHexString ((int) c);
    }

    // Restores the saved locale for later tests. A skipped run returns before the locale was
    // changed.
    std::setlocale (LC_CTYPE, saved.c_str());
}
} // namespace
