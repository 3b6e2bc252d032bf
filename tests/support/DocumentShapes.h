#pragma once

#include "files/DocumentLimits.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** Shapes of document from outside at and beyond DocumentLimits' shape limits, for every reader
    to read (kept: what it knows is taken, the rest dropped) or refuse whole. A shape is one
    element that a reader looks into: its attributes and its content. */
struct DocumentShape
{
    const char* name;
    bool kept;
    juce::String attributes;
    juce::String content;

    /** The element, under the tag and with the leading attributes that a reader gives it. */
    juce::String element (const juce::String& tag, const juce::String& leading = {}) const
    {
        return "<" + tag + " " + leading + " " + attributes + ">" + content + "</" + tag + ">";
    }
};

namespace shapeText
{
inline juce::String numbered (int count, const std::function<juce::String (int)>& piece)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < count; ++i)
        out << piece (i);

    return out.toUTF8();
}

inline juce::String attributesNamed (int count)
{
    return numbered (count, [] (int i) { return " a" + juce::String (i) + "=\"1\""; });
}

/** Elements nested levels deep. */
inline juce::String nested (int levels)
{
    return juce::String::repeatedString ("<d>", levels) + juce::String::repeatedString ("</d>", levels);
}
} // namespace shapeText

inline std::vector<DocumentShape> documentShapes()
{
    using namespace shapeText;
    constexpr auto maxNodes = DocumentLimits::xmlMaxNodes;
    constexpr auto maxNames = DocumentLimits::xmlMaxAttributeNames;
    // The shape's element lies at depth 2, below the root.
    constexpr auto levelsBelowShape = DocumentLimits::xmlMaxDepth - 2;

    return {
        { "ManyAttributeNames", true, attributesNamed (maxNames - 16), {} },
        { "TooManyAttributeNames", false, attributesNamed (maxNames + 1), {} },
        { "OneAttributeNameTooOften", false, juce::String::repeatedString (" a=\"1\"", maxNodes + 1), {} },
        { "LongQuotedString", true, "val=\"" + juce::String::repeatedString ("x", 300000) + "\"", {} },
        { "EntityEscapedValue", true, "val=\"" + juce::String::repeatedString ("&lt;a&gt;", 30000) + "\"", {} },
        { "EntityEscapedText", true, {}, juce::String::repeatedString ("&lt;a&gt;&amp;", 30000) },
        { "NestedToTheLimit", true, {}, nested (levelsBelowShape) },
        { "NestedBeyondTheLimit", false, {}, nested (levelsBelowShape + 1) },
        { "DeepAndWide", true, {}, juce::String::repeatedString (nested (30), 2000) },
        { "WideWithinTheLimit", true, {}, juce::String::repeatedString ("<e/>", maxNodes - 1000) },
        { "WideBeyondTheLimit", false, {}, juce::String::repeatedString ("<e/>", maxNodes + 1) },
        { "UnclosedNesting", false, {}, juce::String::repeatedString ("<u>", 10000) },
    };
}

inline std::string documentShapeName (const ::testing::TestParamInfo<DocumentShape>& info)
{
    return info.param.name;
}
