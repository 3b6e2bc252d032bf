/*
 * Checks that GuardedXml::parse refuses documents whose DOCTYPE declares entities, and does so
 * quickly, both when called directly and when a host restores such a state into the processor,
 * which must keep the values it had. Every declaration case is spliced into one state document
 * whose gain value and text use the entity. Each timing is measured with steady_clock against a
 * 100 ms limit. A last test shows that comments and CDATA, even CDATA holding DOCTYPE text, still
 * parse.
 */
#include "StateTestHelpers.h"
#include "processor/GuardedXml.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
struct DeclarationCase
{
    const char* name;
    const char* declaration;
};

class GuardedXmlRefuses : public ::testing::TestWithParam<DeclarationCase>
{
protected:
    /** A state document that uses the entity "a" for the input gain value and as text. */
    static juce::String document()
    {
        // GetParam is a static member of TestWithParam, so this static helper can use it; the
        // declaration sits between the prolog and the root element, where a DTD belongs.
        return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + GetParam().declaration
               + "<GaldrenParameters><PARAM id=\"inputGain\" value=\"&a;\"/>&a;</GaldrenParameters>";
    }

    template <typename Step>
    static double millisecondsFor (Step&& step)
    {
        const auto start = std::chrono::steady_clock::now();
        step();
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }
};

TEST_P (GuardedXmlRefuses, TheParserHelperAtOnce)
{
    std::unique_ptr<juce::XmlElement> xml;
    // The time limit fails a parser that starts expanding the self-referring or multiplying
    // entities before it refuses.
    EXPECT_LT (millisecondsFor ([&] { xml = GuardedXml::parse (document()); }), 100.0);
    EXPECT_EQ (xml, nullptr);
}

TEST_P (GuardedXmlRefuses, AHostStateAtOnceKeepingTheSound)
{
    GaldrenAudioProcessor processor;
    // Setting a non-default value first shows that the refused restore left the processor's state
    // untouched.
    setPlainValue (processor, ParameterIds::inputGain, 4.0f);
    const auto block = stateBlockOf (document());

    EXPECT_LT (millisecondsFor ([&] { restoreState (processor, block); }), 100.0);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::inputGain), 4.0f);
}

INSTANTIATE_TEST_SUITE_P (
    Declarations,
    GuardedXmlRefuses,
    ::testing::Values (DeclarationCase { "RecursiveEntity", "<!DOCTYPE GaldrenParameters [<!ENTITY a \"pp&a;&a;\">]>" },
                       DeclarationCase { "GrowingEntity", "<!DOCTYPE GaldrenParameters [<!ENTITY b \"bb\"><!ENTITY a \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>" },
                       DeclarationCase { "LowerCaseDoctype", "<!doctype GaldrenParameters [<!ENTITY a \"1\">]>" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (GuardedXml, CommentsAndCdataStillParse)
{
    // The DOCTYPE here lies inside CDATA and so is only text, which must not trigger the refusal.
    const auto xml = GuardedXml::parse ("<?xml version=\"1.0\"?><!-- a note --><ROOT><![CDATA[<!DOCTYPE is only text here>]]></ROOT>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getAllSubText(), "<!DOCTYPE is only text here>");
}
} // namespace
