#include "files/GuardedXml.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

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
} // namespace
