/*
 * Collapses each run of white space, as isSpace defines it, into one blank and drops leading and
 * trailing runs.
 */
#include "NormaliseSpaces.h"

namespace
{
bool isSpace (juce::juce_wchar c) noexcept
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}
} // namespace

juce::String normaliseSpaces (const juce::String& text)
{
    if (text.isEmpty())
        return text;

    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());
    auto spacePending = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (isSpace (c))
        {
            spacePending = true;
            continue;
        }

        // A pending space is written only before a later character and never first, so "  a  b  "
        // becomes "a b".
        if (spacePending && result.isNotEmpty())
            result << ' ';

        spacePending = false;
        result << juce::String::charToString (c);
    }

    return result;
}
