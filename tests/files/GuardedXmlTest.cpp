/*
 * Feeds the guarded XML reader documents carrying the hostile declarations from the shared case
 * list, and checks that each entry point refuses them. The entry points are the reader itself, a
 * processor restoring host state, and a settings file, which must put the bad file aside
 * unchanged. The remaining tests check the other direction: ordinary comments and CDATA still
 * parse, and declaration-like text inside escaped values, inside a setting, or in comments around
 * a saved state does not trip the guard.
 */
#include "processor/HostileXmlCases.h"
#include "processor/StateTestHelpers.h"
#include "files/GuardedXml.h"
#include "files/SettingsFile.h"
#include "support/UserIrFiles.h"

#include <gtest/gtest.h>

namespace
{
class HostileXml : public ::testing::TestWithParam<HostileXmlCase>
{
};

// Each was read with its declaration: a recursive entity overflowed the stack, a growing one
// ate the memory, and "a" could give a value. Refused before anything is expanded, no reader
// crashes or grows.
TEST_P (HostileXml, IsRefusedByTheReader)
{
    // The body refers to entity a both in an attribute and in text, so both expansion paths are
    // exercised.
    const auto bytes = GetParam().bytesWith ("<R x=\"&a;\">&a;</R>");
    EXPECT_EQ (GuardedXml::parse (bytes.toString()), nullptr);
}

TEST_P (HostileXml, AsAHostStateKeepsTheSound)
{
    GaldrenAudioProcessor processor;
    // Input gain is set to 4 first, so a restore that reset or expanded anything would show in the
    // compared values.
    setPlainValue (processor, ParameterIds::inputGain, 4.0f);
    const auto before = savedParameterValues (processor);

    restoreState (processor, stateBlockOf (GetParam().bytesWith ("<GaldrenParameters><PARAM id=\"inputGain\" value=\"&a;\"/>&a;</GaldrenParameters>")));

    EXPECT_EQ (savedParameterValues (processor), before);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::inputGain), 4.0f);
}

TEST_P (HostileXml, AsASettingsFileIsPutAsideWhole)
{
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto file = folder.getFile().getChildFile ("Editor.settings");
    const auto bytes = GetParam().bytesWith ("<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"&a;\"/><VALUE name=\"windowX\" val=\"&a;\"/></PROPERTIES>");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    SettingsFile settings (file, -1);

    EXPECT_NE (settings.loadProblem(), "");
    EXPECT_TRUE (settings.getAllProperties().getAllKeys().isEmpty());
    juce::MemoryBlock kept;
    // The rejected file is expected beside the settings as a .unreadable sibling.
    ASSERT_TRUE (file.getSiblingFile ("Editor.settings.unreadable").loadFileAsData (kept));
    EXPECT_EQ (kept, bytes) << "the file is kept as it was";
}

INSTANTIATE_TEST_SUITE_P (Documents, HostileXml, ::testing::ValuesIn (hostileXmlCases()), hostileXmlCaseName);

// XML inside a setting is parsed only when asked for, by the same reader.
TEST (GuardedXml, ADeclarationInsideASettingIsNeverRead)
{
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto file = folder.getFile().getChildFile ("GALDREN.settings");
    // The setting's value is escaped declaration text. Loading the file only unescapes it into a
    // string, so the load reports no problem.
    file.replaceWithText ("<PROPERTIES><VALUE name=\"audioSetup\" val=\"&lt;?x &lt;!-- ?&gt;&lt;!DOCTYPE D [&lt;!ENTITY a &quot;pp&amp;a;&amp;a;--&gt;&quot;&gt;]&gt;&lt;DEVICESETUP x=&quot;&amp;a;&quot;/&gt;\"/>"
                          "<VALUE name=\"windowX\" val=\"12\"/></PROPERTIES>");

    SettingsFile settings (file, -1);

    EXPECT_EQ (settings.loadProblem(), "");
    EXPECT_EQ (settings.getIntValue ("windowX"), 12);
    // Parsing that string on request goes through the same guard and is refused.
    EXPECT_EQ (GuardedXml::parse (settings.getValue ("audioSetup")), nullptr);
}

TEST (GuardedXml, CommentsAndCdataStillParse)
{
    // Inside CDATA the declaration is plain text, which getAllSubText returns unchanged.
    const auto xml = GuardedXml::parse ("<?xml version=\"1.0\"?><!-- a note --><ROOT><![CDATA[<!DOCTYPE is only text here>]]></ROOT>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getAllSubText(), "<!DOCTYPE is only text here>");
}

// What the program writes itself may hold "<!" in escaped values and in comments.
TEST (GuardedXml, AStateHoldingDeclarationTextInValuesAndCommentsRestores)
{
    juce::TemporaryFile folder;
    // Folder and file names carry declaration-like text, so the saved state holds it in escaped
    // form.
    const auto irFolder = folder.getFile().getChildFile ("<!DOCTYPE R [<!ENTITY a \"7.5\">]> <!-- irs");
    ASSERT_TRUE (irFolder.createDirectory());
    const auto ir = writeIrFile (irFolder.getChildFile ("<!a>.wav"), 1, 64);

    GaldrenAudioProcessor source;
    setPlainValue (source, ParameterIds::outputGain, -12.0f);
    source.setUserIRBank (UserIrFileLoader::loadFiles ({ ir.getFullPathName() }).irs);
    const auto saved = saveState (source);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    ASSERT_TRUE (xml->toString().contains ("&lt;!DOCTYPE"));
    const juce::String comment ("<!-- <!DOCTYPE R [<!ENTITY a \"7.5\">]> -->");
    // Inserts the same comment before the root element and before its closing tag.
    const auto text = xml->toString().replace ("<GaldrenParameters", comment + "<GaldrenParameters").replace ("</GaldrenParameters>", comment + "</GaldrenParameters>");

    GaldrenAudioProcessor target;
    restoreState (target, stateBlockOf (text));

    EXPECT_FLOAT_EQ (plainValue (target, ParameterIds::outputGain), -12.0f);
    // The IR path comes back unaltered, despite the "<!" characters in it.
    EXPECT_EQ (target.getUserIRPaths(), juce::StringArray (ir.getFullPathName()));
}
} // namespace
