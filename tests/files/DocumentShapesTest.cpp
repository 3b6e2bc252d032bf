// Documents of every shape up to and beyond the shape limits, through the readers of host
// states, settings files and Editor.settings (presets: tests/presets/PresetStoreTest.cpp): a
// document within the limits is read, what the reader does not know is dropped and is not
// saved back; one beyond them is refused whole.
#include "editor/EditorSettings.h"
#include "files/SettingsFile.h"
#include "processor/PluginStateFormat.h"
#include "processor/StateTestHelpers.h"
#include "support/DocumentShapes.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
class ShapedDocument : public ::testing::TestWithParam<DocumentShape>
{
protected:
    TemporaryHome home;

    /** A settings file of one known value and the shape as a second VALUE. */
    void writeSettings (const juce::File& file) const
    {
        const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"known\" val=\"1\"/>"
                          + GetParam().element ("VALUE", "name=\"shape\"") + "</PROPERTIES>\n";
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }
};

TEST_P (ShapedDocument, ThroughTheStateReader)
{
    GaldrenAudioProcessor source;
    moveEverySavedParameter (source);
    const auto moved = savedParameterValues (source);
    const auto document = juce::AudioProcessor::getXmlFromBinary (saveState (source).getData(), (int) saveState (source).getSize());
    const auto text = document->toString (juce::XmlElement::TextFormat().singleLine())
                          .replace ("</GaldrenParameters>", GetParam().element ("junk") + "</GaldrenParameters>");
    ASSERT_LE ((int) text.getNumBytesAsUTF8(), PluginStateFormat::maxBlockBytes);

    GaldrenAudioProcessor processor;
    const auto before = savedParameterValues (processor);
    restoreState (processor, stateBlockOf (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())));
    EXPECT_EQ (savedParameterValues (processor), GetParam().kept ? moved : before);

    // Saved back: the program's own document, as small as a state that never held the shape.
    const auto saved = saveState (processor);
    const auto savedXml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (savedXml, nullptr);
    EXPECT_EQ (savedXml->getChildByName ("junk"), nullptr);
    EXPECT_EQ (savedXml->getNumAttributes(), 1) << "only the tuner's switch";
    EXPECT_LT (saved.getSize(), saveState (source).getSize() + 1024);
}

TEST_P (ShapedDocument, ThroughTheSettingsReader)
{
    const auto file = home.getFolder().getChildFile ("GALDREN.settings");
    writeSettings (file);

    SettingsFile settings (file, -1);
    EXPECT_EQ (settings.loadProblem().isEmpty(), GetParam().kept) << settings.loadProblem();
    EXPECT_EQ (settings.getValue ("known"), GetParam().kept ? "1" : "");
    EXPECT_EQ (file.getSiblingFile ("GALDREN.settings.unreadable").existsAsFile(), ! GetParam().kept);

    // What it saves, it reads back as it held it.
    settings.setValue ("changed", 2);
    ASSERT_EQ (settings.save(), "");
    SettingsFile again (file, -1);
    EXPECT_EQ (again.loadProblem(), "");
    EXPECT_EQ (again.getAllProperties(), settings.getAllProperties());
}

TEST_P (ShapedDocument, ThroughTheEditorSettingsReader)
{
    writeSettings (EditorSettings::getFile());

    EXPECT_EQ (EditorSettings::get ("known"), GetParam().kept ? "1" : "");
    EXPECT_EQ (EditorSettings::set ("changed", "2"), "");
    EXPECT_EQ (EditorSettings::get ("changed"), "2");
    EXPECT_EQ (EditorSettings::get ("known"), GetParam().kept ? "1" : "");
    EXPECT_EQ (EditorSettings::checkFile(), "");
}

INSTANTIATE_TEST_SUITE_P (Shapes, ShapedDocument, ::testing::ValuesIn (documentShapes()), documentShapeName);

// A value read from a settings file that the program would write back larger than it reads (its
// escaped text grows) is left out of the save, which says so; the file stays readable.
TEST (SettingsFileCap, AValueThatWouldGrowTheFilePastTheCapIsLeftOutAndNamed)
{
    TemporaryHome home;
    const auto file = home.getFolder().getChildFile ("GALDREN.settings");
    // A text child is read as its escaped text, which is escaped once more as an attribute.
    const auto escaped = juce::String::repeatedString ("&lt;a&gt;", (int) (SettingsFile::maxFileBytes * 6 / 10 / 9));
    const auto text = "<PROPERTIES><VALUE name=\"known\" val=\"1\"/><VALUE name=\"grows\">" + escaped + "</VALUE></PROPERTIES>";
    ASSERT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));

    SettingsFile settings (file, -1);
    ASSERT_EQ (settings.loadProblem(), "");
    ASSERT_TRUE (settings.containsKey ("grows"));
    settings.setValue ("changed", 2);
    const auto reason = settings.save();

    EXPECT_TRUE (reason.contains ("\"grows\"")) << reason;
    EXPECT_TRUE (reason.contains ("16 MB")) << reason;
    EXPECT_LE (file.getSize(), SettingsFile::maxFileBytes);

    SettingsFile again (file, -1);
    EXPECT_EQ (again.loadProblem(), "");
    EXPECT_EQ (again.getValue ("known"), "1");
    EXPECT_EQ (again.getIntValue ("changed"), 2);
    EXPECT_FALSE (again.containsKey ("grows"));
}
} // namespace
