/*
 * Tests how the preset store turns preset ids into files under the preset root, refuses ids that
 * would leave it, saves a stripped copy of the processor state and loads presets back into the
 * processor and editor. StoreFixture builds a processor, its editor and a store inside a temporary
 * home, and counts calls of the store's after-load callback. Its helpers write and read preset
 * files in the state-block format directly, so tests can place documents the store itself would
 * never save. Failed loads are expected to leave parameter values, the current preset path and the
 * callback count as they were. Missing or refused user IR files are expected to fall back to
 * factory responses with a single notice in the editor.
 */
#include "presets/PresetImpl.h"

#include "editor/views/CabSelector.h"
#include "editor/views/CabView.h"
#include "presets/PresetController.h"
#include "presets/PresetNames.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/HostileXmlCases.h"
#include "processor/PluginStateFormat.h"
#include "processor/PresetFolders.h"
#include "processor/StateTestHelpers.h"
#include "support/DocumentShapes.h"
#include "support/MessagePump.h"
#include "support/OpenNotices.h"
#include "support/ParameterActivityRecorder.h"
#include "support/TemporaryHome.h"
#include "support/UserIrFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Store = GaldrenAudioProcessorEditor::PresetImpl;

/** A processor with its editor and the editor's store, in a temporary home. */
struct StoreFixture
{
    // The folder the store resolves ids against; every expected preset file in these tests is a
    // child of it.
    juce::File root() { return store.getPresetRootFolder(); }

    /** The stripped state of the processor as a preset would save it, for a test to change. */
    std::unique_ptr<juce::XmlElement> currentStateXml()
    {
        // Builds a new element from the live parameter tree and the processor's user IR paths, so
        // a test can edit it without touching the processor.
        return PluginStateFormat::createStrippedStateXml (processor.valueTreeState, processor.getUserIRPaths(), {});
    }

    // Writes past the store's own save path, so a test can place any document under an id; the
    // parent folder is created first so a new category folder exists.
    juce::File writePreset (const juce::String& id, const juce::XmlElement& xml)
    {
        const auto file = store.getFileForPreset (id);
        file.getParentDirectory().createDirectory();
        const auto block = PluginStateFormat::toStateBlock (xml);
        file.replaceWithData (block.getData(), block.getSize());
        return file;
    }

    // Returns null when the file is missing or its bytes are not a binary state block, which lets
    // a test assert that a save produced something readable.
    std::unique_ptr<juce::XmlElement> readPreset (const juce::String& id)
    {
        juce::MemoryBlock bytes;
        store.getFileForPreset (id).loadFileAsData (bytes);
        return juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    }

    /** Three user IR files published as the bank; returns their paths. */
    juce::StringArray publishUserBank (int count = 3)
    {
        // The IR files go in an irs folder of the temporary home, outside the preset root.
        const auto irFolder = home.getFolder().getChildFile ("irs");
        irFolder.createDirectory();
        juce::StringArray paths;
        for (int i = 1; i <= count; ++i)
            paths.add (writeIrFile (irFolder.getChildFile ("ir" + juce::String (i) + ".wav"), 1, 64).getFullPathName());
        // Loads the files the way the program does and hands the processor the loaded bank; the
        // returned paths are in bank order, so paths[1] is the second entry.
        auto loaded = UserIrFileLoader::loadFiles (paths);
        processor.setUserIRBank (std::move (loaded.irs));
        return paths;
    }

    // Members are built in declaration order: the home exists before the processor, and the store
    // comes last because it refers to the editor, the processor and the counter.
    TemporaryHome home;
    GaldrenAudioProcessor processor;
    GaldrenAudioProcessorEditor editor{ processor };
    // Declared before the store so it is initialised before the store's callback can run.
    int afterLoadCalls = 0;
    Store store{ editor, processor, [this] { ++afterLoadCalls; } };
};

// Searches only the top-level children by their id attribute and returns null when none matches;
// callers that dereference the result rely on the stripped state holding that id.
juce::XmlElement* paramChild (juce::XmlElement& xml, const juce::String& id)
{
    for (auto* child : xml.getChildIterator())
        if (child->getStringAttribute ("id") == id)
            return child;
    return nullptr;
}

// Each case gives an id, the file it must map to and whether it counts as factory. Ids are trimmed
// and a backslash counts as a separator (" User\\Lead " gives User/Lead.hux). An id that is empty,
// absolute, starts with a home or drive mark, or holds an empty, "." or ".." segment maps to no
// file. Factory status is judged apart from the mapping, as ".." shows: it is factory yet has no
// file.
TEST (PresetStore, IdsNameFilesInsideTheRootOnly)
{
    StoreFixture fixture;
    const auto root = fixture.root();
    const struct
    {
        juce::String id;
        const char* file; // relative to the root; null: no file
        bool factory;
    } cases[] = {
        { "Default", "User/Default.hux", true },
        { " User\\Lead ", "User/Lead.hux", false },
        { "gal/Clean", "gal/Clean.hux", true },
        { "FACTORY/Lead", "FACTORY/Lead.hux", true },
        { "User/Factory/Lead", "User/Factory/Lead.hux", false },
        { "User/Mr. X", "User/Mr. X.hux", false },
        { juce::String (juce::CharPointer_UTF8 ("Zed/\xc3\x84rger 2")), "Zed/\xc3\x84rger 2.hux", false },
        { "", nullptr, false },
        { "User/../../x", nullptr, false },
        { "User/./x", nullptr, false },
        { "User//x", nullptr, false },
        { "/etc/x", nullptr, false },
        { "~/x", nullptr, false },
        { "C:/x", nullptr, false },
        { "..", nullptr, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("id \"" + c.id + "\"");
        const auto file = fixture.store.getFileForPreset (c.id);
        // A default juce::File stands for "no file".
        EXPECT_EQ (file, c.file != nullptr ? root.getChildFile (juce::String (juce::CharPointer_UTF8 (c.file))) : juce::File());
        EXPECT_EQ (fixture.store.isFactoryPreset (c.id), c.factory);

        // For an id with no file, every store action must refuse it, even a save told to
        // overwrite.
        if (c.file == nullptr)
        {
            EXPECT_FALSE (fixture.store.savePreset (c.id, true).wasWritten());
            EXPECT_FALSE (fixture.store.loadPreset (c.id));
            EXPECT_FALSE (fixture.store.deletePreset (c.id));
        }
    }
}

// The crafted path survives a save and restore of the host state unchanged, so the refusal has to
// come from deletePreset resolving the id itself.
TEST (PresetStore, AHostStateWhosePresetPathLeavesTheRootCannotDeleteAnything)
{
    StoreFixture fixture;
    const auto victim = fixture.home.getFolder().getChildFile ("victim.hux");
    victim.replaceWithText ("keep me");
    // Enough ".." segments to climb from the root to the home folder; the assertion proves that
    // plain child-file resolution would reach the victim.
    const auto crafted = "User/../../../../../" + victim.getFileNameWithoutExtension();
    ASSERT_EQ (fixture.root().getChildFile (crafted + ".hux"), victim) << "the path does reach the victim";

    // This sets the processor's current preset path, which the host state carries through the
    // restore.
    fixture.processor.markPresetClean (crafted);
    restoreState (fixture.processor, saveState (fixture.processor));
    ASSERT_EQ (fixture.processor.getCurrentPresetPath(), crafted);

    EXPECT_FALSE (fixture.store.deletePreset (fixture.processor.getCurrentPresetPath()));
    EXPECT_TRUE (victim.existsAsFile());
}

// Without overwrite, an existing file gives alreadyExists and the current preset path does not
// move to it. With overwrite, the file is replaced, becomes the current preset and is no longer
// marked modified.
TEST (PresetStore, SavingLeavesAnExistingPresetAloneUnlessToldToOverwrite)
{
    StoreFixture fixture;
    const auto file = fixture.store.getFileForPreset ("User/Crunch");
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("old bytes");

    EXPECT_EQ (fixture.store.savePreset ("User/Crunch", false).outcome, AtomicFileWriter::Result::Outcome::alreadyExists);
    EXPECT_EQ (file.loadFileAsString(), "old bytes");
    EXPECT_NE (fixture.processor.getCurrentPresetPath(), "User/Crunch");

    EXPECT_TRUE (fixture.store.savePreset ("User/Crunch", true).wasWritten());
    EXPECT_NE (fixture.readPreset ("User/Crunch"), nullptr);
    EXPECT_EQ (fixture.processor.getCurrentPresetPath(), "User/Crunch");
    EXPECT_FALSE (fixture.processor.isPresetModified());

    EXPECT_TRUE (fixture.store.savePreset ("Brand New/Lead", false).wasWritten()) << "a missing folder is created";
}

// What stands in the way of the preset's folder is named, and left as it is.
TEST (PresetStore, ASaveThatFindsNoFolderSaysWhatIsInItsWay)
{
    const struct
    {
        const char* inTheWay; // relative to the folder that holds the root
        bool loop;            // a link to itself, else a file
        juce::String reason;
    } cases[] = {
        { "Presets", false, "\"Presets\" is a file, not a folder." },
        { "Presets/User", false, "\"User\" is a file, not a folder." },
        { "Presets", true, "The folder \"Presets\" cannot be reached: its link leads round in a circle." },
        { "Presets/User", true, "The folder \"User\" cannot be reached: its link leads round in a circle." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inTheWay) + (c.loop ? " loops" : " is a file"));
        StoreFixture fixture;
        // The blocker stands at the root itself or at its User child, both addressed from the
        // root's parent.
        const auto inTheWay = fixture.root().getParentDirectory().getChildFile (c.inTheWay);
        // Removing the root first lets the blocker take its place.
        fixture.root().deleteRecursively();
        // Only the blocker's parent is created, so the User blocker sits inside a real root
        // folder.
        inTheWay.getParentDirectory().createDirectory();

        if (c.loop)
            ASSERT_EQ (::symlink (inTheWay.getFileName().toRawUTF8(), inTheWay.getFullPathName().toRawUTF8()), 0);
        else
            ASSERT_TRUE (inTheWay.replaceWithText ("in the way"));

        const auto result = fixture.store.savePreset ("User/Lead", false);
        EXPECT_EQ (result.outcome, AtomicFileWriter::Result::Outcome::failed);
        EXPECT_EQ (result.reason, c.reason);
        // The blocker must survive: the link is still a link, or the file still holds its text.
        EXPECT_EQ (c.loop ? inTheWay.isSymbolicLink() : inTheWay.loadFileAsString() == "in the way", true) << "left as it was";
    }
}

// Editor-only properties, the developer parameters and the panel flag must not reach a preset, and
// the user IR element must appear exactly once, as the last child.
TEST (PresetStore, ASavedPresetCarriesNoEditorOrDeveloperStateAndTheBankLast)
{
    StoreFixture fixture;
    auto& state = fixture.processor.valueTreeState.state;
    // Sets editor properties and appends an advancedPanelVisible element to the live state, so the
    // strip has something to remove.
    state.setProperty ("uiLastTab", 2, nullptr);
    state.setProperty ("uiShortcutsEnabled", true, nullptr);
    juce::ValueTree panel ("PARAM");
    panel.setProperty ("id", "advancedPanelVisible", nullptr);
    state.appendChild (panel, nullptr);

    const auto paths = fixture.publishUserBank();

    ASSERT_TRUE (fixture.store.savePreset ("User/Clean", false).wasWritten());
    const auto xml = fixture.readPreset ("User/Clean");
    ASSERT_NE (xml, nullptr);

    EXPECT_FALSE (xml->hasAttribute ("uiLastTab"));
    EXPECT_FALSE (xml->hasAttribute ("uiShortcutsEnabled"));
    int irElements = 0;
    for (auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        // Any of these ids in the saved document means the strip let it through.
        EXPECT_FALSE (id.startsWith ("reverbRackDevLite") || id == "reverbRackDevAudibleLengthDebug" || id == "advancedPanelVisible") << id;
        irElements += child->hasTagName (PluginStateFormat::userIrTag) ? 1 : 0;
    }
    EXPECT_EQ (irElements, 1);

    auto* last = xml->getChildElement (xml->getNumChildElements() - 1);
    ASSERT_TRUE (last->hasTagName (PluginStateFormat::userIrTag));
    // Three entries, one for each file from publishUserBank.
    EXPECT_EQ (last->getNumChildElements(), 3);
    EXPECT_EQ (last->getChildElement (1)->getStringAttribute ("path"), paths[1]);
    EXPECT_EQ (last->getIntAttribute ("cab1UserIndex", -1), 0) << "the cab view starts with both cabs on factory responses";
    EXPECT_EQ (last->getStringAttribute ("cab1UserPath", "?"), "");
}

// selectUserIr (2) on cab 1 picks the second user file, which is why its recorded path is
// paths[1]. Cab 2 on a factory IR records index 0 and an empty path.
TEST (PresetStore, ASavedPresetRecordsTheCabViewsUserSelection)
{
    StoreFixture fixture;
    const auto paths = fixture.publishUserBank();
    fixture.editor.getCabView().getCabSelector (1).selectUserIr (2);
    fixture.editor.getCabView().getCabSelector (2).selectFactoryIr (3);

    ASSERT_TRUE (fixture.store.savePreset ("User/Cabs", false).wasWritten());
    const auto xml = fixture.readPreset ("User/Cabs");
    const auto* element = xml->getChildByName (PluginStateFormat::userIrTag);
    ASSERT_NE (element, nullptr);

    // The attributes are compared in order: schema version, both use flags, both indices, then
    // both paths.
    const juce::StringArray expected { "schemaVersion=1", "cab1UseUser=1", "cab2UseUser=0", "cab1UserIndex=2", "cab2UserIndex=0", "cab1UserPath=" + paths[1], "cab2UserPath=" };
    juce::StringArray attributes;
    for (int i = 0; i < element->getNumAttributes(); ++i)
        attributes.add (element->getAttributeName (i) + "=" + element->getAttributeValue (i));
    EXPECT_EQ (attributes, expected) << "in this order";
}

// A load must leave editor-only properties alone: the preset's uiLastTab of 0 loses to the live 3,
// and uiShortcutsEnabled stays absent even though the preset sets it.
TEST (PresetStore, LoadingKeepsTheEditorsTabAndShortcutSetting)
{
    StoreFixture fixture;
    auto xml = fixture.currentStateXml();
    xml->setAttribute ("uiLastTab", 0);
    xml->setAttribute ("uiShortcutsEnabled", 1);
    fixture.writePreset ("User/Tabbed", *xml);

    fixture.processor.valueTreeState.state.setProperty ("uiLastTab", 3, nullptr);
    fixture.processor.valueTreeState.state.removeProperty ("uiShortcutsEnabled", nullptr); // the editor wrote it
    ASSERT_TRUE (fixture.store.loadPreset ("User/Tabbed"));

    const auto& state = fixture.processor.valueTreeState.state;
    EXPECT_EQ ((int) state.getProperty ("uiLastTab"), 3);
    EXPECT_FALSE (state.hasProperty ("uiShortcutsEnabled")) << "absent before the load, absent after";
    // The after-load callback runs once for a successful load.
    EXPECT_EQ (fixture.afterLoadCalls, 1);
    EXPECT_EQ (fixture.processor.getCurrentPresetPath(), "User/Tabbed");
}

// Covers presets whose cabEqBypass switch is missing or unreadable. With an EQ band moved (eq60 at
// 3.0), the bypass ends at 0 so the EQ is heard. With the EQ at its defaults and no switch, the
// bypass stays at 1. An explicit 1.0 is kept as it is.
TEST (PresetStore, OlderPresetsThatChangeTheEqGetItHeard)
{
    const struct
    {
        const char* label;
        const char* eq60;
        const char* bypassEntry; // null: none
        float bypassAfter;
    } cases[] = {
        { "no switch, EQ changed", "3.0", nullptr, 0.0f },
        { "no switch, EQ at its defaults", "0.0", nullptr, 1.0f },
        { "unreadable switch, EQ changed", "3.0", "2.5", 0.0f },
        { "switch says bypassed", "3.0", "1.0", 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        StoreFixture fixture;
        ParameterActivityRecorder recorder (fixture.processor);
        auto xml = fixture.currentStateXml();
        // The value is set as text, the way a preset file stores it.
        paramChild (*xml, "eq60")->setAttribute ("value", c.eq60);
        auto* bypass = paramChild (*xml, "cabEqBypass");
        if (c.bypassEntry != nullptr)
            bypass->setAttribute ("value", c.bypassEntry);
        else
            xml->removeChildElement (bypass, true);
        fixture.writePreset ("User/Eq", *xml);

        ASSERT_TRUE (fixture.store.loadPreset ("User/Eq"));
        EXPECT_EQ (plainValue (fixture.processor, "cabEqBypass"), c.bypassAfter);
        // Turning the bypass off must show as exactly one host gesture; leaving it on makes none.
        // Begins and ends must balance either way.
        EXPECT_EQ (recorder.of ("cabEqBypass").gestureBegins, c.bypassAfter == 0.0f ? 1 : 0);
        EXPECT_TRUE (recorder.gesturesBalanced());
    }
}

// The preset puts cab 1 on user file 1 and cab 2 on user file 2; the second file is deleted after
// the preset is written, so the preset still names it.
TEST (PresetStore, ACabWhoseUserFileIsGoneFallsBackToFactoryOne)
{
    StoreFixture fixture;

    const auto irFolder = fixture.home.getFolder().getChildFile ("irs");
    irFolder.createDirectory();
    const auto kept = writeIrFile (irFolder.getChildFile ("kept.wav"), 1, 64);
    const auto gone = writeIrFile (irFolder.getChildFile ("gone.wav"), 2, 64);

    auto xml = fixture.currentStateXml();
    PluginStateFormat::writeUserIRState (*xml, PluginStateFormat::userIrTag, { kept.getFullPathName(), gone.getFullPathName() }, true, 1, true, 2);
    // The preset asks for factory IR 5 on cab 2, yet the fallback for its missing user file is
    // expected to set cab2Index to 1.
    paramChild (*xml, "cab2Index")->setAttribute ("value", "5.0");
    fixture.writePreset ("User/Irs", *xml);
    gone.deleteFile();

    ASSERT_TRUE (fixture.store.loadPreset ("User/Irs"));
    // Only the file that loaded is in the bank; cab 1 keeps user index 1, and cab 2 drops to 0,
    // meaning no user IR.
    EXPECT_EQ (fixture.processor.getUserIRPaths(), juce::StringArray (kept.getFullPathName()));
    EXPECT_EQ (fixture.processor.getCabUserIRIndex (1), 1);
    EXPECT_EQ (fixture.processor.getCabUserIRIndex (2), 0);
    EXPECT_EQ (plainValue (fixture.processor, "cab2Index"), 1.0f);

    auto& cab1 = fixture.editor.getCabView().getCabSelector (1);
    auto& cab2 = fixture.editor.getCabView().getCabSelector (2);
    EXPECT_EQ (cab1.irMode, CabSelector::IrMode::user);
    EXPECT_EQ (cab1.getSelectedIndex(), 1);
    EXPECT_EQ (cab2.irMode, CabSelector::IrMode::factory);
    EXPECT_EQ (cab2.getSelectedIndex(), 1);

    // The notice of the cab selectors says which file did not load and why.
    auto shown = openNotices (fixture.editor);
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0]->getTitleText(), "IR not loaded");
    EXPECT_EQ (shown[0]->getMessage(), huxDSP::presets::quoteName ("gone.wav") + " was not loaded: not found.\nCAB 2 plays " + CabSelector::getFactoryIrName (1) + " instead.");
    // Return dismisses the notice; the pump waits until no notice is open.
    shown[0]->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return openNotices (fixture.editor).empty(); }));

    // Factory cabs go back to the preset's factory responses; a user IR element without
    // "ir" children empties the bank.
    PluginStateFormat::writeUserIRState (*xml, PluginStateFormat::userIrTag, {}, false, 0, false, 0);
    // Cab 1 goes back to factory IR 3 from the preset, since the rewritten user IR element has
    // both use flags off.
    paramChild (*xml, "cab1Index")->setAttribute ("value", "3.0");
    fixture.writePreset ("User/NoIrs", *xml);
    ASSERT_TRUE (fixture.store.loadPreset ("User/NoIrs"));
    EXPECT_TRUE (fixture.processor.getUserIRPaths().isEmpty());
    EXPECT_EQ (fixture.processor.getCabUserIRIndex (1), 0);

    EXPECT_EQ (cab1.irMode, CabSelector::IrMode::factory);
    EXPECT_EQ (cab1.getSelectedIndex(), 3);
    EXPECT_EQ (plainValue (fixture.processor, "cab1Index"), 3.0f);
    EXPECT_TRUE (openNotices (fixture.editor).empty()) << "a preset of factory IRs has nothing to tell";
}

// A preset whose user IR file is missing: the project and a save of the preset still name the
// file for its cab, and a load of that save plays it once the file is back.
TEST (PresetStore, AMissingUserIrOfAPresetIsKeptInTheProjectAndInASave)
{
    StoreFixture fixture;
    const auto irFolder = fixture.home.getFolder().getChildFile ("irs");
    irFolder.createDirectory();
    const auto file = writeIrFile (irFolder.getChildFile ("far.wav"), 1, 64);
    const auto away = irFolder.getChildFile ("away.wav");

    auto xml = fixture.currentStateXml();
    // Only cab 2 uses the file, at user index 1.
    PluginStateFormat::writeUserIRState (*xml, PluginStateFormat::userIrTag, { file.getFullPathName() }, false, 0, true, 1);
    fixture.writePreset ("User/Far", *xml);
    // Moving the file away makes it missing while keeping it at hand to restore later.
    ASSERT_TRUE (file.moveFileTo (away));

    ASSERT_TRUE (fixture.store.loadPreset ("User/Far"));
    EXPECT_EQ (fixture.processor.getCabUserIRIndex (2), 0);
    EXPECT_EQ (fixture.editor.getCabView().getCabSelector (2).irMode, CabSelector::IrMode::factory);
    ASSERT_EQ (openNotices (fixture.editor).size(), 1u);
    // A load that fell back because of the missing file must not count as a change to the preset.
    fixture.processor.updatePresetModifiedFlag();
    EXPECT_FALSE (fixture.processor.isPresetModified());

    // True when the document still sets cab 2 to use a user IR and names the original path.
    const auto namesTheFile = [&] (const juce::XmlElement& document) {
        const auto* element = document.getChildByName (PluginStateFormat::userIrTag);
        return element != nullptr && element->getBoolAttribute ("cab2UseUser") && element->getStringAttribute ("cab2UserPath") == file.getFullPathName();
    };

    juce::MemoryBlock project;
    // The host project state is checked first, then a fresh preset save.
    fixture.processor.getStateInformation (project);
    EXPECT_TRUE (namesTheFile (*juce::AudioProcessor::getXmlFromBinary (project.getData(), (int) project.getSize())));

    ASSERT_TRUE (fixture.store.savePreset ("User/Far Again", false).wasWritten());
    EXPECT_TRUE (namesTheFile (*fixture.readPreset ("User/Far Again")));

    // With the file back, loading the save made during the fallback plays the user IR again.
    ASSERT_TRUE (away.moveFileTo (file));
    ASSERT_TRUE (fixture.store.loadPreset ("User/Far Again"));
    EXPECT_EQ (fixture.processor.getCabUserIRIndex (2), 1);
    EXPECT_EQ (fixture.editor.getCabView().getCabSelector (2).irMode, CabSelector::IrMode::user);
}

// A preset whose user IR is there but refused names the reason; both cabs on it share one line.
TEST (PresetStore, ARefusedUserIrOfAPresetIsNamedWithItsReason)
{
    StoreFixture fixture;
    const auto irFolder = fixture.home.getFolder().getChildFile ("irs");
    irFolder.createDirectory();
    // This file is expected to be refused as silent.
    const auto silent = writeIrFile (irFolder.getChildFile ("quiet.wav"), 1, 64, 48000.0, 0.0f);

    auto xml = fixture.currentStateXml();
    // Both cabs use the same file at index 1, so the notice names them together on one line.
    PluginStateFormat::writeUserIRState (*xml, PluginStateFormat::userIrTag, { silent.getFullPathName() }, true, 1, true, 1);
    fixture.writePreset ("User/Quiet", *xml);

    ASSERT_TRUE (fixture.store.loadPreset ("User/Quiet"));
    auto shown = openNotices (fixture.editor);
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0]->getMessage(), huxDSP::presets::quoteName ("quiet.wav") + " was not loaded: silent.\nCAB 1 and CAB 2 play " + CabSelector::getFactoryIrName (1) + " instead.");
}

namespace
{
// The sample rate an IR file is written at, and whether a cab is expected to play it.
struct IrRate
{
    double rate;
    bool played;
};

class PresetUserIrRate : public ::testing::TestWithParam<IrRate>
{
};
} // namespace

// The cabs play user IRs at 8 to 384 kHz: a file at another rate is refused where it is read,
// with the notice of any refused file, and its cabs play the factory IR.
TEST_P (PresetUserIrRate, IsPlayedOrRefusedWithItsReason)
{
    StoreFixture fixture;
    const auto irFolder = fixture.home.getFolder().getChildFile ("irs");
    irFolder.createDirectory();
    // The file name carries the rate, so each case gets its own file.
    const auto file = writeIrFile (irFolder.getChildFile ("At " + juce::String ((int) GetParam().rate) + ".wav"), 1, 64, GetParam().rate);

    auto xml = fixture.currentStateXml();
    // Only cab 1 uses the file.
    PluginStateFormat::writeUserIRState (*xml, PluginStateFormat::userIrTag, { file.getFullPathName() }, true, 1, false, 0);
    fixture.writePreset ("User/Rate", *xml);

    ASSERT_TRUE (fixture.store.loadPreset ("User/Rate"));
    const auto shown = openNotices (fixture.editor);

    if (GetParam().played)
    {
        EXPECT_EQ (fixture.processor.getCabUserIRIndex (1), 1);
        EXPECT_EQ (fixture.processor.getUserIRPaths(), juce::StringArray (file.getFullPathName()));
        EXPECT_TRUE (shown.empty());
        return;
    }

    EXPECT_EQ (fixture.processor.getCabUserIRIndex (1), 0);
    EXPECT_TRUE (fixture.processor.getUserIRPaths().isEmpty()) << "never listed as loaded";
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0]->getMessage(), huxDSP::presets::quoteName (file.getFileName()) + " was not loaded: recorded at a sample rate outside 8 to 384 kHz.\nCAB 1 plays " + CabSelector::getFactoryIrName (1) + " instead.");
}

// Rates on each side of both bounds: 7999 and 384001 are refused, while 8000 and 384000 are
// played; the cases are named by rate, such as 8000Hz.
INSTANTIATE_TEST_SUITE_P (PresetStore,
                          PresetUserIrRate,
                          ::testing::Values (IrRate { 7999.0, false }, IrRate { 8000.0, true }, IrRate { 384000.0, true }, IrRate { 384001.0, false }),
                          [] (const auto& info) { return std::to_string ((int) info.param.rate) + "Hz"; });

// A file that holds no preset loads nothing, and says why in the words a notice uses.
TEST (PresetStore, FilesThatAreNotPresetsLoadNothingAndSayWhy)
{
    StoreFixture fixture;
    // Creates the category folder and returns the path, leaving each case to fill or shape the
    // file itself.
    const auto fileOf = [&] (const char* id) {
        const auto file = fixture.store.getFileForPreset (id);
        file.getParentDirectory().createDirectory();
        return file;
    };

    // Plain text rather than a state block.
    fileOf ("User/Text").replaceWithText ("<GaldrenParameters/>");
    fileOf ("User/Junk").replaceWithText ("Lorem ipsum dolor sit amet");
    // The bytes include zeros, so their length is given explicitly.
    fileOf ("User/Foreign").replaceWithData ("VC2!\x10\0\0\0<Other></Other>\0", 25);
    fileOf ("User/Empty").create();
    // A FIFO stands where a preset file would be.
    ASSERT_EQ (::mkfifo (fileOf ("User/Pipe").getFullPathName().toRawUTF8(), 0600), 0);
    // One byte over the size limit.
    const juce::MemoryBlock huge ((size_t) PresetFolders::maxPresetFileBytes + 1);
    fileOf ("User/Huge").replaceWithData (huge.getData(), huge.getSize());
    // 50 MB without writing them: the size alone refuses it.
    fileOf ("User/Fifty").create();
    // Truncating to 50 MB sets the size without writing the data.
    ASSERT_EQ (::truncate (fileOf ("User/Fifty").getFullPathName().toRawUTF8(), 50 * 1024 * 1024), 0);
    const auto whole = PluginStateFormat::toStateBlock (*fixture.currentStateXml());
    // The first half of a valid state block.
    fileOf ("User/Cut").replaceWithData (whole.getData(), whole.getSize() / 2);

    // A known value and current path that every failed load below must leave alone.
    setPlainValue (fixture.processor, "eq60", 4.0f);
    fixture.processor.markPresetClean ("User/Before");

    const struct
    {
        const char* id;
        const char* why;
    } cases[] = {
        { "User/Text", "it is not a GALDREN preset" },
        { "User/Junk", "it is not a GALDREN preset" },
        { "User/Foreign", "it is damaged or cut short" },
        { "User/Cut", "it is damaged or cut short" },
        { "User/Empty", "it is empty" },
        { "User/Pipe", "it could not be opened" },
        { "User/Huge", "it is larger than 1 MB" },
        { "User/Fifty", "it is larger than 1 MB" },
        { "User/Missing", "it is not there" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto loaded = fixture.store.loadPreset (c.id);
        EXPECT_TRUE (loaded.failed());
        EXPECT_EQ (loaded.getErrorMessage(), c.why);
    }

    EXPECT_EQ (plainValue (fixture.processor, "eq60"), 4.0f);
    EXPECT_EQ (fixture.processor.getCurrentPresetPath(), "User/Before");
    // No failed load may call the after-load callback.
    EXPECT_EQ (fixture.afterLoadCalls, 0);
}

class HostilePreset : public ::testing::TestWithParam<HostileXmlCase>
{
};

// A preset declaring entities hidden from the old scan ended the host in its parser, or set a
// value through an entity. Refused before anything is expanded; the sound stays, and the
// player is told why.
TEST_P (HostilePreset, LoadsNothingAndSaysWhy)
{
    StoreFixture fixture;
    // Each hostile case wraps this body, which uses the entity a both in an attribute value and as
    // element content.
    const auto block = stateBlockOf (GetParam().bytesWith ("<GaldrenParameters><PARAM id=\"inputGain\" value=\"&a;\"/>&a;</GaldrenParameters>"));
    const auto file = fixture.store.getFileForPreset ("User/Hostile");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));

    setPlainValue (fixture.processor, "inputGain", 4.0f);
    fixture.processor.markPresetClean ("User/Before");
    // Taken after the setup, so any change made by the load would show.
    const auto before = savedParameterValues (fixture.processor);
    const auto loaded = fixture.store.loadPreset ("User/Hostile");

    EXPECT_TRUE (loaded.failed());
    // Cases that declare a document type are reported as such; all others are reported as damaged.
    EXPECT_EQ (loaded.getErrorMessage(), GetParam().namedAsDeclaration ? "it holds a document type declaration, which GALDREN does not read" : "it is damaged or cut short");
    EXPECT_EQ (savedParameterValues (fixture.processor), before);
    EXPECT_EQ (fixture.processor.getCurrentPresetPath(), "User/Before");
    EXPECT_EQ (fixture.afterLoadCalls, 0);
}

INSTANTIATE_TEST_SUITE_P (Documents, HostilePreset, ::testing::ValuesIn (hostileXmlCases()), hostileXmlCaseName);

class ShapedPreset : public ::testing::TestWithParam<DocumentShape>
{
};

// A preset of any shape within the limits loads what it knows, and the modified check compares
// the program's own document, not the rest; one beyond them is refused and the sound stays.
TEST_P (ShapedPreset, LoadsWhatItKnowsOrNothing)
{
    StoreFixture fixture;
    setPlainValue (fixture.processor, "inputGain", 7.0f);
    // Serialised on one line, with the shape's element, named junk, inserted just before the
    // closing root tag.
    const auto text = fixture.currentStateXml()->toString (juce::XmlElement::TextFormat().singleLine())
                          .replace ("</GaldrenParameters>", GetParam().element ("junk") + "</GaldrenParameters>");
    const auto block = stateBlockOf (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    const auto file = fixture.store.getFileForPreset ("User/Shaped");
    file.getParentDirectory().createDirectory();
    // Keeps the file within the size limit, so any refusal comes from the document's shape and not
    // its size.
    ASSERT_LE ((juce::int64) block.getSize(), PresetFolders::maxPresetFileBytes);
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));

    // Resetting to 4 means a kept preset shows 7 after loading, and a refused one still shows 4.
    setPlainValue (fixture.processor, "inputGain", 4.0f);
    fixture.processor.markPresetClean ("User/Before");
    const auto loaded = fixture.store.loadPreset ("User/Shaped");

    EXPECT_EQ (loaded.wasOk(), GetParam().kept) << loaded.getErrorMessage();
    EXPECT_EQ (plainValue (fixture.processor, "inputGain"), GetParam().kept ? 7.0f : 4.0f);
    EXPECT_EQ (fixture.processor.getCurrentPresetPath(), GetParam().kept ? "User/Shaped" : "User/Before");
    // Whichever way the load goes, the modified flag stays clear: the junk element does not count
    // as a change.
    fixture.processor.updatePresetModifiedFlag();
    EXPECT_FALSE (fixture.processor.isPresetModified());
}

INSTANTIATE_TEST_SUITE_P (Shapes, ShapedPreset, ::testing::ValuesIn (documentShapes()), documentShapeName);

// A preset the program saved itself may hold "<!" in a user IR path; a comment may stand anywhere.
TEST (PresetStore, APresetWithDeclarationTextInItsValuesLoads)
{
    StoreFixture fixture;
    // The folder name holds declaration and comment-opener text, which then appears inside the
    // saved IR path.
    const auto irFolder = fixture.home.getFolder().getChildFile ("<!DOCTYPE R [<!ENTITY a \"7.5\">]> <!-- irs");
    irFolder.createDirectory();
    const auto ir = writeIrFile (irFolder.getChildFile ("<!a>.wav"), 1, 64);

    auto xml = fixture.currentStateXml();
    paramChild (*xml, "eq60")->setAttribute ("value", "3.0");
    PluginStateFormat::writeUserIRState (*xml, PluginStateFormat::userIrTag, { ir.getFullPathName() }, true, 1, false, 0);
    // A comment holding declaration text, placed both before the root and before its closing tag.
    const juce::String comment ("<!-- <!DOCTYPE R [<!ENTITY a \"7.5\">]> -->");
    const auto file = fixture.store.getFileForPreset ("User/Marks");
    file.getParentDirectory().createDirectory();
    // withoutHeader lets the comment open the document.
    const auto block = stateBlockOf (comment + xml->toString (juce::XmlElement::TextFormat().withoutHeader()).replace ("</GaldrenParameters>", comment + "</GaldrenParameters>"));
    file.replaceWithData (block.getData(), block.getSize());

    ASSERT_TRUE (fixture.store.loadPreset ("User/Marks"));
    EXPECT_EQ (plainValue (fixture.processor, "eq60"), 3.0f);
    EXPECT_EQ (fixture.processor.getUserIRPaths(), juce::StringArray (ir.getFullPathName()));
}

// Files from outside may hold in their names what an id from a host loses (blanks at the ends)
// or reads otherwise ("\\" as a folder separator, ":" as a drive): each name the list shows loads
// its own file, and the presets around it are reached from it.
TEST (PresetStore, EveryListedNameLoadsItsOwnFile)
{
    StoreFixture fixture;
    // Each file gets eq60 equal to its position plus one, so "A" is 1 and "Z" is 5.
    const juce::StringArray names { "A", "AC:DC", "AC\\DC", "Lead ", "Z" };
    const auto user = fixture.root().getChildFile ("User");
    user.createDirectory();

    for (int i = 0; i < names.size(); ++i)
    {
        auto xml = fixture.currentStateXml();
        paramChild (*xml, "eq60")->setAttribute ("value", juce::String (i + 1) + ".0");
        const auto block = PluginStateFormat::toStateBlock (*xml);
        // Written straight to disk, so the names keep their trailing blank, backslash and colon.
        user.getChildFile (names[i] + ".hux").replaceWithData (block.getData(), block.getSize());
    }

    auto& presets = fixture.editor.getPresetController();
    // The list is read again so the new files appear in the catalogue.
    presets.reloadList();

    for (int i = 0; i < names.size(); ++i)
    {
        const auto id = "User/" + names[i];
        SCOPED_TRACE (id);
        ASSERT_GE (presets.getCatalogue().indexOf (id), 0) << "listed";
        // The listed id must resolve to the very file it came from.
        EXPECT_EQ (fixture.store.getFileForPreset (id), user.getChildFile (names[i] + ".hux"));

        presets.selectPreset (id);
        EXPECT_EQ (plainValue (fixture.processor, "eq60"), (float) (i + 1));
        // A successful selection opens no dialog.
        EXPECT_EQ (presets.getDialogs().getNumOpen(), 0);
    }

    // The processor keeps the id trimmed: the bar still knows where it is, and steps on from there.
    presets.selectPreset ("User/Lead ");
    // Sets the bar to the id the processor keeps; stepping on from Lead reaches Z, whose eq60 is
    // 5.
    presets.setCurrentPreset (fixture.processor.getCurrentPresetPath(), false);
    presets.nextPreset();
    EXPECT_EQ (plainValue (fixture.processor, "eq60"), 5.0f);
}
} // namespace
