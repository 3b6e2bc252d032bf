#include "GuardedXml.h"

GuardedXml::Parsed GuardedXml::read (const juce::String& text)
{
    juce::XmlDocument document (text);
    Parsed parsed;
    parsed.root = document.getDocumentElement();
    // The patched parser's reason for text that it refuses for a declaration.
    parsed.declaresDocumentType = parsed.root == nullptr && document.getLastParseError() == "document type declaration";
    return parsed;
}

std::unique_ptr<juce::XmlElement> GuardedXml::parse (const juce::String& text)
{
    return read (text).root;
}
