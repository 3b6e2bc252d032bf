#pragma once

#include "DocumentLimits.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The one way the program parses XML from outside: host states, presets (the embedded ones
    too), settings files and the XML kept inside a setting. It reads with JUCE's parser as
    patched here (source/juce-patches/xml-refuses-declarations-and-deep-nesting.patch), which
    refuses text holding a document type declaration wherever the parser would take one, never
    expands an entity that a document defines, and refuses elements nested deeper than maxDepth
    before its recursion goes further, and text of more nodes or attribute names than
    DocumentLimits allows, in time linear in the text's length.

    Stateless; any thread.
*/
struct GuardedXml
{
    /** The deepest element the patched parser reads (the root lies at depth 1); the patch holds
        the same number, and its test checks the two agree. */
    static constexpr int maxDepth = DocumentLimits::xmlMaxDepth;

    struct Parsed
    {
        std::unique_ptr<juce::XmlElement> root; // null when refused or not well formed
        bool declaresDocumentType = false;      // refused for its document type declaration
    };

    static Parsed read (const juce::String& text);

    /** The root of the document, or null when it was refused or is not well formed. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
};
