#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way into JUCE's XML parser for text from outside (states, presets, settings). JUCE
    expands the entities of a document type declaration without any bound: a recursive entity
    overflows the stack and a growing one eats the memory. The program writes no declarations,
    so any "<!" markup other than a comment or a CDATA section refuses the text before it reaches
    the parser.

    Stateless; any thread.
*/
struct GuardedXml
{
    /** True when the UTF-8 text holds "<!" markup outside comments and CDATA sections. */
    static bool hasDeclaration (const char* text, size_t length);

    /** The parsed document, or null when it failed or holds a declaration. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
};
