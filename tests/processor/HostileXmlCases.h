#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** Documents from outside that each reader must refuse before anything they declare is read.
    Most put a document type declaration where JUCE's parser takes one, behind text that a
    scanner could take for a comment, a CDATA section or the end of an instruction. The entity
    "a" stands where the root's content uses it (a value, text). */
struct HostileXmlCase
{
    enum class Encoding
    {
        utf8,
        utf8WithBom,
        utf16
    };

    const char* name;
    const char* prolog; // what stands before the root element
    Encoding encoding = Encoding::utf8;
    bool namedAsDeclaration = true; // a preset of it is refused for its declaration (else as damaged)

    /** The document's bytes: the prolog, then root. */
    juce::MemoryBlock bytesWith (const juce::String& root) const
    {
        const auto text = juce::String (juce::CharPointer_UTF8 (prolog)) + root;
        juce::MemoryOutputStream out;

        if (encoding == Encoding::utf16)
        {
            out.writeByte ((char) 0xff);
            out.writeByte ((char) 0xfe);

            for (auto c : text)
                out.writeShort ((short) c);
        }
        else
        {
            if (encoding == Encoding::utf8WithBom)
                out.write ("\xef\xbb\xbf", 3);

            out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }

        return out.getMemoryBlock();
    }
};

inline std::vector<HostileXmlCase> hostileXmlCases()
{
    using E = HostileXmlCase::Encoding;
    // As JUCE expanded them: "p&a;" recursed without end (the stack overflowed), "p&b;&&&" with
    // "bb&a;" grew without end, "7.5" gave a value. A "<" in a value keeps the declaration's
    // angle brackets balanced round the "-->" that ends what a scan took for a comment.
    return {
        { "CommentOpenedInTheXmlDeclaration", "<?xml version=\"1.0\" encoding=\"UTF-8\" x=\"<!--\"?><!DOCTYPE R [<!ENTITY a \"p&a;<-->\">]>" },
        { "CommentOpenedInAnInstruction", "<?x <!-- ?><!DOCTYPE R [<!ENTITY a \"p&a;<-->\">]>" },
        { "CommentNeverClosed", "<?xml version=\"1.0\" x=\"<!--\"?><!DOCTYPE R [<!ENTITY a \"p&a;\">]>" },
        { "GrowingEntity", "<?x <!-- ?><!DOCTYPE R [<!ENTITY a \"p&b;&&&\"> <!ENTITY b \"bb&a;<-->\">]>" },
        { "EntityGivesAValue", "<?x <!-- ?><!DOCTYPE R [<!ENTITY a \"7.5\"> <!ENTITY z \"<-->\">]>" },
        { "PlainDeclaration", "<!DOCTYPE R [<!ENTITY a \"p&a;\">]>" },
        { "DeclarationAfterAComment", "<?xml version=\"1.0\"?><!-- a note --><!DOCTYPE R [<!ENTITY a \"7.5\">]>" },
        { "CdataOpenedInAnInstruction", "<?x <![CDATA[ ?><!DOCTYPE R [<!ENTITY a \"p&a;<]]>\">]>" },
        { "CdataThatEndsEarly", "<![CDATA[ ]]><!DOCTYPE R [<!ENTITY a \"7.5\">]>", E::utf8, false },
        { "InstructionEndInAQuotedValue", "<?x a=\"?><!DOCTYPE R [<!ENTITY a 'p&a;'>]><!-- \"?> -->" },
        { "LowerCaseDeclaration", "<!doctype R [<!ENTITY a \"7.5\">]>", E::utf8, false },
        { "ByteOrderMark", "<?x <!-- ?><!DOCTYPE R [<!ENTITY a \"p&a;<-->\">]>", E::utf8WithBom, false },
        { "Utf16", "<?xml version=\"1.0\" encoding=\"UTF-16\" x=\"<!--\"?><!DOCTYPE R [<!ENTITY a \"p&a;<-->\">]>", E::utf16, false },
    };
}

inline std::string hostileXmlCaseName (const ::testing::TestParamInfo<HostileXmlCase>& info)
{
    return info.param.name;
}
