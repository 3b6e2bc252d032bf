#include "files/DocumentLimits.h"
#include "files/GuardedXml.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <string>

namespace
{
/** Elements nested so that the deepest lies at depth (the root is depth 1). */
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<e>", depth) + juce::String::repeatedString ("</e>", depth);
}

// JUCE expanded the entities of a declaration without bound; text handed to the parser is
// refused for one, whatever stands before it.
TEST (JuceXmlDocument, RefusesTextWithADeclaration)
{
    juce::XmlDocument document ("<?x <!-- ?><!-- c --><!DOCTYPE R [<!ENTITY a \"pp&a;&a;\">]><R>&a;</R>");
    EXPECT_EQ (document.getDocumentElement(), nullptr);
    EXPECT_EQ (document.getLastParseError(), "document type declaration");
}

// The system's fonts.conf names a DTD, and JUCE reads it to find the font folders: a file that
// JUCE reads itself still parses, its declaration skipped and no entity of it expanded.
TEST (JuceXmlDocument, ReadsAFileWithADeclarationWithoutReadingTheDeclaration)
{
    juce::TemporaryFile file;
    ASSERT_TRUE (file.getFile().replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\" [<!ENTITY a \"pp&a;&a;\">]>\n"
                                                 "<fontconfig><dir>/usr/share/fonts</dir><x>&a;</x></fontconfig>"));

    const auto xml = juce::parseXML (file.getFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("dir")->getAllSubText(), "/usr/share/fonts");
    EXPECT_EQ (xml->getChildByName ("x")->getAllSubText(), "a");
}

// A WAV file's XML chunk (a user IR) is parsed as the file is opened: a declaration in it
// overflowed the stack.
TEST (JuceXmlDocument, OpensAWavFileWhoseXmlChunkDeclaresEntities)
{
    const juce::String xml ("<?x <!-- ?><!DOCTYPE R [<!ENTITY a \"p&a;<-->\">]><BWFXML><A>&a;</A></BWFXML>");
    juce::MemoryOutputStream chunk;
    chunk << xml;
    if (chunk.getDataSize() % 2 != 0)
        chunk.writeByte (0);

    juce::MemoryOutputStream wav;
    wav.write ("RIFF", 4);
    wav.writeInt ((int) (4 + 24 + 8 + chunk.getDataSize() + 8 + 4));
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (16);
    wav.writeShort (1);     // PCM
    wav.writeShort (1);     // mono
    wav.writeInt (48000);
    wav.writeInt (96000);
    wav.writeShort (2);
    wav.writeShort (16);
    wav.write ("axml", 4);
    wav.writeInt ((int) xml.getNumBytesAsUTF8());
    wav << chunk.getMemoryBlock();
    wav.write ("data", 4);
    wav.writeInt (4);
    wav.writeShort (1000);
    wav.writeShort (-1000);

    juce::WavAudioFormat format;
    const std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (wav.getMemoryBlock(), true), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 2);
}

// The parser recurses once per level: nesting without end overflowed the stack, on a host's
// thread of any stack size.
TEST (JuceXmlDocument, RefusesNestingDeeperThanTheLimit)
{
    EXPECT_NE (juce::parseXML (nested (GuardedXml::maxDepth)), nullptr);
    EXPECT_EQ (juce::parseXML (nested (GuardedXml::maxDepth + 1)), nullptr);
    EXPECT_NE (juce::parseXML ("<r>" + juce::String::repeatedString (nested (GuardedXml::maxDepth - 1), 100) + "</r>"), nullptr)
        << "siblings do not add up";

    struct SmallStack : juce::Thread
    {
        SmallStack() : juce::Thread ("small stack", 256 * 1024) {}
        void run() override { refused = juce::parseXML (nested (100000)) == nullptr; }
        bool refused = false;
    } thread;

    ASSERT_TRUE (thread.startThread());
    ASSERT_TRUE (thread.waitForThreadToExit (60000));
    EXPECT_TRUE (thread.refused);
}

/** A root holding count of piece, numbered. */
juce::String rootOf (int count, const std::function<juce::String (int)>& piece)
{
    juce::MemoryOutputStream out;
    out << "<r>";

    for (int i = 0; i < count; ++i)
        out << piece (i);

    out << "</r>";
    return out.toUTF8();
}

struct ShapeLimitCase
{
    const char* name;
    std::function<juce::String (int count)> make;
    int limit; // the largest count read; one more is refused
};

class JuceXmlShapeLimit : public ::testing::TestWithParam<ShapeLimitCase>
{
};

// A document of many elements or attributes cost memory without bound, and many distinct
// attribute names time that grew with the square of their number (each joins the program-wide
// identifier pool). Text handed in is read up to each limit, and refused one past it.
TEST_P (JuceXmlShapeLimit, ReadsUpToTheLimitAndRefusesOneMore)
{
    EXPECT_NE (juce::parseXML (GetParam().make (GetParam().limit)), nullptr);

    juce::XmlDocument beyond (GetParam().make (GetParam().limit + 1));
    EXPECT_EQ (beyond.getDocumentElement(), nullptr);
    EXPECT_NE (beyond.getLastParseError(), "");
}

// The root counts as an element; each text piece counts too.
INSTANTIATE_TEST_SUITE_P (
    Shapes,
    JuceXmlShapeLimit,
    ::testing::Values (ShapeLimitCase { "Elements", [] (int count) { return rootOf (count - 1, [] (int) { return "<e/>"; }); }, DocumentLimits::xmlMaxNodes },
                       ShapeLimitCase { "TextAndElements", [] (int count) { return rootOf (count - 1, [] (int i) { return i % 2 == 0 ? "x" : "<e/>"; }); }, DocumentLimits::xmlMaxNodes },
                       ShapeLimitCase { "AttributesOfOneName", [] (int count) { return "<r" + juce::String::repeatedString (" a=\"1\"", count - 1) + "/>"; }, DocumentLimits::xmlMaxNodes },
                       ShapeLimitCase { "AttributeNames", [] (int count) { return rootOf (count, [] (int i) { return "<e a" + juce::String (i) + "=\"1\"/>"; }); }, DocumentLimits::xmlMaxAttributeNames }),
    [] (const auto& info) { return std::string (info.param.name); });

struct QuotedValueCase
{
    const char* name;
    const char* text;     // an attribute value as written
    const char* expected; // as read
};

class JuceXmlQuotedValue : public ::testing::TestWithParam<QuotedValueCase>
{
};

// Values are gathered in one stream instead of a string copied whole at each run between
// entities; what a value reads as is unchanged.
TEST_P (JuceXmlQuotedValue, ReadsAsBefore)
{
    const auto xml = juce::parseXML ("<r v=\"" + juce::String (juce::CharPointer_UTF8 (GetParam().text)) + "\"/>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("v"), juce::String (juce::CharPointer_UTF8 (GetParam().expected)));
}

INSTANTIATE_TEST_SUITE_P (
    Values,
    JuceXmlQuotedValue,
    ::testing::Values (QuotedValueCase { "Empty", "", "" },
                       QuotedValueCase { "Plain", "a b", "a b" },
                       QuotedValueCase { "PredefinedEntities", "&lt;a&gt; &amp; &quot;&apos;", "<a> & \"'" },
                       QuotedValueCase { "EntitiesInAnyCase", "&LT;&Amp;", "<&" },
                       QuotedValueCase { "CharacterReferences", "&#65;&#x42;&#x20AC;", "AB\xe2\x82\xac" },
                       QuotedValueCase { "UnknownEntityReadsAsItsName", "x&nbsp;y", "xnbspy" },
                       QuotedValueCase { "NotAscii", "\xc3\xa4&lt;\xc3\xb6", "\xc3\xa4<\xc3\xb6" },
                       QuotedValueCase { "OtherQuote", "it's", "it's" }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
