/*
 * Walks the raw UTF-8 bytes looking for "<!" markup, jumping over each comment and CDATA section
 * to its terminator, and lets only text without such markup reach JUCE's parser.
 */
#include "GuardedXml.h"

#include <cstring>

bool GuardedXml::hasDeclaration (const char* text, size_t length)
{
    const auto follows = [&] (size_t at, const char* expected) {
        const auto n = std::strlen (expected);
        return at + n <= length && std::memcmp (text + at, expected, n) == 0;
    };

    const auto indexAfter = [&] (size_t from, const char* terminator) {
        for (auto at = from; at < length; ++at)
            if (follows (at, terminator))
                return at + std::strlen (terminator);

        return length;
    };

    // Any "<!" needs two bytes, so a lone last byte is never tested; for example "<!--a-->" is
    // skipped to its end, while "<!DOCTYPE" returns true.
    for (size_t i = 0; i + 1 < length;)
    {
        if (follows (i, "<!--"))
            i = indexAfter (i + 4, "-->");
        else if (follows (i, "<![CDATA["))
            i = indexAfter (i + 9, "]]>");
        else if (follows (i, "<!"))
            return true;
        else
            ++i;
    }

    return false;
}

std::unique_ptr<juce::XmlElement> GuardedXml::parse (const juce::String& text)
{
    const auto utf8 = text.toUTF8();

    // sizeInBytes counts the terminating null, hence the minus one.
    if (hasDeclaration (utf8.getAddress(), utf8.sizeInBytes() - 1))
        return nullptr;

    return juce::parseXML (text);
}
