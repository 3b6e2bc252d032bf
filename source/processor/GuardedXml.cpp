#include "GuardedXml.h"

#include <cstring>

bool GuardedXml::hasDeclaration (const char* text, size_t length)
{
    const auto follows = [&] (size_t at, const char* expected) {
        const auto n = std::strlen (expected);
        return at + n <= length && std::memcmp (text + at, expected, n) == 0;
    };

    for (size_t i = 0; i + 1 < length; ++i)
        if (text[i] == '<' && text[i + 1] == '!' && ! follows (i + 2, "--") && ! follows (i + 2, "[CDATA["))
            return true;

    return false;
}

std::unique_ptr<juce::XmlElement> GuardedXml::parse (const juce::String& text)
{
    const auto utf8 = text.toUTF8();

    if (hasDeclaration (utf8.getAddress(), utf8.sizeInBytes() - 1))
        return nullptr;

    return juce::parseXML (text);
}
