/*
 * Tests how the audio processor saves and restores its state block. Covered are the header and XML
 * layout, and the rejection of foreign, truncated, too-deep or oversized blocks without touching
 * parameters. Also covered are the reading and clamping of each PARAM value, the user IR selection
 * (links, missing files, the legacy tag), preset bookkeeping and randomised round trips. The
 * PluginState fixture gives each test a temporary home with an "irs" folder for IR files. It can
 * also build a state whose user IR element is rewritten. Most tests save one processor, edit the
 * XML, restore into another and then check its parameters and its next save.
 */
#include "StateTestHelpers.h"
#include "support/TemporaryHome.h"
#include "support/UserIrFiles.h"
#include "processor/PluginStateFormat.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace
{
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& block)
{
    // Reads JUCE's binary XML layout directly, so a test can inspect or edit what saveState wrote
    // without going through the processor's restore.
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    // Writes an edited document the same way the format writes real states, so only the edit
    // differs from a genuine save.
    return PluginStateFormat::toStateBlock (xml);
}

/** valid's document with extra text put just inside the end of its root, as a block. Written as
    text: a document deep enough to matter cannot even be built and freed as XmlElements. */
juce::MemoryBlock withInsideRoot (const juce::MemoryBlock& valid, const juce::String& extra)
{
    // The single-line text holds the root's closing tag once, so replace puts extra just before
    // it. Working on text lets a 30000-level nesting exist without ever being an XmlElement tree.
    return stateBlockOf (documentOf (valid)->toString (juce::XmlElement::TextFormat().singleLine()).replace ("</GaldrenParameters>", extra + "</GaldrenParameters>"));
}

/** Unknown elements nested so that the deepest lies at depth (the root is depth 1). */
juce::String nestedElements (int depth)
{
    // Each opener's quoted attribute holds "/>", so a reader must respect quotes to count depth.
    // Depth 3 gives two junk openers and two closers inside the root.
    return juce::String::repeatedString ("<junk a=\"/>\">", depth - 1) + juce::String::repeatedString ("</junk>", depth - 1);
}

int countChildren (const juce::XmlElement& root, const juce::String& tag)
{
    int count = 0;

    // Counts direct children only, matching tag names case-insensitively.
    for (auto* child : root.getChildIterator())
        count += child->getTagName().equalsIgnoreCase (tag) ? 1 : 0;

    return count;
}

class PluginState : public ::testing::Test
{
protected:
    // Declared before irFolder, whose initialiser reads it; member order is what makes that
    // initialiser valid.
    TemporaryHome home;
    juce::File irFolder = home.getFolder().getChildFile ("irs");

    // Creates the folder anew for each test, before any writeIrFile call into it.
    void SetUp() override { irFolder.createDirectory(); }

    /** processor's saved state with its user IR element replaced. */
    juce::MemoryBlock stateWithUserIrs (GaldrenAudioProcessor& processor, const juce::StringArray& paths, bool use1, int index1, bool use2, int index2, const juce::String& tag = PluginStateFormat::userIrTag)
    {
        // Drops every existing user IR child first, so the block holds exactly one such element,
        // under tag. tag may be the legacy one. The indices are 1-based into paths: with paths {
        // a, b }, index 2 selects b.
        auto xml = documentOf (saveState (processor));
        PluginStateFormat::removeChildrenTagged (*xml, PluginStateFormat::userIrTag);
        PluginStateFormat::writeUserIRState (*xml, tag, paths, use1, index1, use2, index2);
        return blockOf (*xml);
    }
};
} // namespace

TEST_F (PluginState, RoundTripRestoresEverySavedParameterAndLeavesDeveloperOnesAlone)
{
    GaldrenAudioProcessor source;
    moveEverySavedParameter (source);
    // The developer parameter differs between source and target, so the last check shows a restore
    // leaves it at the target's own 0.1.
    setPlainValue (source, ParameterIds::reverbRackDevLiteDamping, 0.9f);
    const auto expected = savedParameterValues (source);

    GaldrenAudioProcessor target;
    setPlainValue (target, ParameterIds::reverbRackDevLiteDamping, 0.1f);
    restoreState (target, saveState (source));

    EXPECT_EQ (savedParameterValues (target), expected);
    EXPECT_FLOAT_EQ (plainValue (target, ParameterIds::reverbRackDevLiteDamping), 0.1f);
}

TEST_F (PluginState, BlockHasTheContainerLayoutAndOneOfEachElement)
{
    GaldrenAudioProcessor processor;
    // UI properties on the state tree that the checks below require to be absent from the saved
    // root.
    processor.valueTreeState.state.setProperty ("uiLastTab", 3, nullptr);
    processor.valueTreeState.state.setProperty ("uiShortcutsEnabled", true, nullptr);

    // Save, restore and save again: still exactly one element of each kind.
    restoreState (processor, saveState (processor));
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const char*> (block.getData());

    // Layout: 4 magic bytes, a little-endian length at offset 4, the XML text, then one zero byte.
    // The length counts only the text, so it is size - 9: a 109-byte block declares 100.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    // Read from offset 8, the text stops at the trailing zero and must open with the declaration
    // followed directly by the root.
    EXPECT_TRUE (juce::String (bytes + 8).startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <GaldrenParameters"));

    const auto xml = documentOf (block);
    EXPECT_EQ (countChildren (*xml, PluginStateFormat::userIrTag), 1);
    EXPECT_EQ (countChildren (*xml, PluginStateFormat::presetDocumentTag), 1);
    // The preset document element must be the root's last child.
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getTagName(), PluginStateFormat::presetDocumentTag);
    // A fresh processor saves tuner fast mode as "1".
    EXPECT_EQ (xml->getStringAttribute (PluginStateFormat::tunerFastModeAttribute), "1");
    EXPECT_FALSE (xml->hasAttribute ("uiLastTab"));
    EXPECT_FALSE (xml->hasAttribute ("uiShortcutsEnabled"));

    // No PARAM may name a developer parameter.
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        EXPECT_FALSE (ParameterIds::isDeveloperParameter (param->getStringAttribute ("id"))) << param->getStringAttribute ("id");

    // 102 is the number of saved parameters. The same count is asserted in
    // RestoresAndIsSavedBackAlone, so adding or removing a saved parameter must update both.
    EXPECT_EQ (countChildren (*xml, "PARAM"), 102);
}

struct ForeignCase
{
    // Becomes the test name.
    const char* name;
    // Derives the bad block from a genuine save, so each case differs from a valid state in one
    // way only.
    std::function<juce::MemoryBlock (const juce::MemoryBlock& valid)> make;
};

class ForeignState : public PluginState, public ::testing::WithParamInterface<ForeignCase>
{
};

TEST_P (ForeignState, LeavesTheParametersUnchanged)
{
    GaldrenAudioProcessor other;
    // Every parameter of the source is moved, so even a partial restore of the bad block would
    // show in the comparison below.
    moveEverySavedParameter (other);
    const auto foreign = GetParam().make (saveState (other));

    GaldrenAudioProcessor processor;
    // Moves one parameter off its default, so "unchanged" cannot be mistaken for "reset to
    // defaults".
    setPlainValue (processor, ParameterIds::inputGain, 7.0f);
    const auto before = savedParameterValues (processor);
    restoreState (processor, foreign);

    EXPECT_EQ (savedParameterValues (processor), before);
    // A rejected block also leaves the preset path at the default, and a refresh countdown is
    // still there to consume.
    EXPECT_EQ (processor.getCurrentPresetPath(), "Factory/Default");
    EXPECT_TRUE (processor.consumeRefreshCountdown());
}

INSTANTIATE_TEST_SUITE_P (PluginState,
                          ForeignState,
                          ::testing::Values (
                              ForeignCase { "Empty", [] (const juce::MemoryBlock&) { return juce::MemoryBlock(); } },
                              ForeignCase { "EightBytes", [] (const juce::MemoryBlock& valid) { return juce::MemoryBlock (valid.getData(), 8); } },
                              ForeignCase { "ZeroLength",
                                            [] (const juce::MemoryBlock& valid) {
                                                auto block = valid;
                                                // Zeroes the length field at offset 4 and keeps the
                                                // rest intact.
                                                block.copyFrom ("\0\0\0\0", 4, 4);
                                                return block;
                                            } },
                              ForeignCase { "OtherMagic",
                                            [] (const juce::MemoryBlock& valid) {
                                                auto block = valid;
                                                // Same layout under another magic.
                                                block.copyFrom ("VC1!", 0, 4);
                                                return block;
                                            } },
                              ForeignCase { "PlainXml",
                                            [] (const juce::MemoryBlock& valid) {
                                                const auto text = documentOf (valid)->toString();
                                                // The XML text alone, with neither header nor
                                                // trailing zero.
                                                return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
                                            } },
                              ForeignCase { "OtherRoot",
                                            [] (const juce::MemoryBlock& valid) {
                                                auto xml = documentOf (valid);
                                                // Valid layout and content, but the root tag is not
                                                // the one the processor writes.
                                                xml->setTagName ("OtherPluginParameters");
                                                return blockOf (*xml);
                                            } },
                              ForeignCase { "Truncated", [] (const juce::MemoryBlock& valid) { return juce::MemoryBlock (valid.getData(), valid.getSize() / 2); } },
                              ForeignCase { "NestedBeyondTheLimit", [] (const juce::MemoryBlock& valid) { return withInsideRoot (valid, nestedElements (GuardedXml::maxDepth + 1)); } },
                              // Overflowed the parser's stack: the host died.
                              ForeignCase { "NestedThirtyThousandLevels", [] (const juce::MemoryBlock& valid) { return withInsideRoot (valid, nestedElements (30000)); } },
                              ForeignCase { "BeyondTheSizeLimit",
                                            [] (const juce::MemoryBlock& valid) {
                                                // One attribute of maxBlockBytes characters alone
                                                // pushes the block past the size limit.
                                                return withInsideRoot (valid, "<junk pad=\"" + juce::String::repeatedString ("x", PluginStateFormat::maxBlockBytes) + "\"/>");
                                            } }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Comments, CDATA and quoted values may hold any number of angle brackets without nesting.
TEST_F (PluginState, NestingUpToTheLimitRestores)
{
    GaldrenAudioProcessor source;
    setPlainValue (source, ParameterIds::outputGain, -12.0f);
    // 100 copies of this noise hold many brackets but add no depth. The nested elements then reach
    // exactly GuardedXml::maxDepth, one level short of the rejected case above.
    const auto noise = "<!-- <a><a><a> --><![CDATA[<a><a><a>]]><junk a=\"<a><a>\"/>";
    const auto block = withInsideRoot (saveState (source), juce::String::repeatedString (noise, 100) + nestedElements (GuardedXml::maxDepth));

    GaldrenAudioProcessor target;
    restoreState (target, block);
    // Only a successful restore can carry the source's -12 dB into a fresh target.
    EXPECT_FLOAT_EQ (plainValue (target, ParameterIds::outputGain), -12.0f);
}

TEST_F (PluginState, LengthBeyondTheDataReadsTheBytesPresent)
{
    GaldrenAudioProcessor source;
    setPlainValue (source, ParameterIds::outputGain, -12.0f);
    auto block = saveState (source);
    // Claims far more text than the block holds. The restore still reads the XML that is present,
    // as the restored gain shows.
    block.copyFrom ("\xff\xff\xff\x7f", 4, 4);

    GaldrenAudioProcessor target;
    restoreState (target, block);
    EXPECT_FLOAT_EQ (plainValue (target, ParameterIds::outputGain), -12.0f);
}

namespace
{
/** A PARAM value as a state may hold it, and what it restores. */
struct StateValueCase
{
    // Which value a case must leave on the parameter after restore.
    enum class Restores
    {
        current,
        defaultValue,
        lowest,
        highest,
        seven
    };

    const char* name;
    std::optional<const char*> text; // none: the PARAM has no value
    Restores restores;

    // Makes GoogleTest print the case by its name instead of its raw bytes.
    friend void PrintTo (const StateValueCase& c, std::ostream* os) { *os << c.name; }
};

class StateValue : public PluginState, public ::testing::WithParamInterface<StateValueCase>
{
protected:
    /** What the case restores for a parameter whose current value is current. */
    static float expected (GaldrenAudioProcessor& processor, const juce::String& id, float current)
    {
        // Turns the case's Restores into a plain value for this parameter. The default is stored
        // normalised, so it is mapped back through convertFrom0to1, while the bounds come from the
        // normalisable range.
        auto* parameter = processor.valueTreeState.getParameter (id);
        const auto& range = parameter->getNormalisableRange();

        switch (GetParam().restores)
        {
            case StateValueCase::Restores::current:
                return current;
            case StateValueCase::Restores::defaultValue:
                return parameter->convertFrom0to1 (parameter->getDefaultValue());
            case StateValueCase::Restores::lowest:
                return range.start;
            case StateValueCase::Restores::highest:
                return range.end;
            case StateValueCase::Restores::seven:
                return 7.0f;
        }

        // Reached only if restores holds a value outside the enumerators.
        return current;
    }
};
} // namespace

// A value that cannot be read keeps the parameter's current value, one out of range is
// clamped, and a PARAM without a value (older builds saved a parameter at its default so) gives
// the default. Whatever the PARAM held besides, the next save holds the value restored and only
// it, for a parameter that moved ("cab1Index") and for one already at what it restores.
TEST_P (StateValue, RestoresAndIsSavedBackAlone)
{
    GaldrenAudioProcessor processor;
    // cab1Index moves away from what the cases restore, and amp7170Gain is set to 5, the case the
    // comment above calls already at what it restores.
    const std::map<juce::String, float> current { { ParameterIds::cab1Index, 18.0f }, { ParameterIds::amp7170Gain, 5.0f } };

    for (const auto& [id, value] : current)
        setPlainValue (processor, id, value);

    auto xml = documentOf (saveState (processor));

    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        if (current.count (param->getStringAttribute ("id")) == 0)
            continue;

        // The value is removed and then, unless the case is NoValue, replaced by the case's text.
        // The extra "old" attribute must not outlive the next save.
        param->removeAttribute ("value");
        if (GetParam().text.has_value())
            param->setAttribute ("value", *GetParam().text);
        param->setAttribute ("old", "5.0");
    }

    restoreState (processor, blockOf (*xml));
    const auto saved = documentOf (saveState (processor));
    int withValue = 0;

    for (auto* param : saved->getChildWithTagNameIterator ("PARAM"))
    {
        // Counts PARAMs whose value reads as a finite decimal; all 102 must, including the two
        // edited ones.
        withValue += PluginStateFormat::parseFiniteDecimal (param->getStringAttribute ("value")).has_value() ? 1 : 0;

        const auto id = param->getStringAttribute ("id");

        if (const auto found = current.find (id); found != current.end())
        {
            const auto restored = expected (processor, id, found->second);
            EXPECT_EQ (plainValue (processor, id), restored) << id;
            // Only id and value may remain, so "old" was dropped and nothing else was added.
            EXPECT_EQ (param->getNumAttributes(), 2) << param->toString().toStdString();
            // The saved text must hold exactly the restored value, not the text the case put in.
            EXPECT_EQ ((float) param->getDoubleAttribute ("value"), restored) << id;
        }
    }

    EXPECT_EQ (withValue, 102);
}

// Cases: NaN, infinity, letters, empty, hexadecimal and trailing-letter text keep the current
// value. A missing value gives the default. Out-of-range numbers clamp, and 1e300 reaches the top.
// Blanks around " 7 " are accepted.
INSTANTIATE_TEST_SUITE_P (PluginState,
                          StateValue,
                          ::testing::Values (StateValueCase { "NaN", "nan", StateValueCase::Restores::current },
                                             StateValueCase { "MinusNaN", "-nan", StateValueCase::Restores::current },
                                             StateValueCase { "Infinity", "inf", StateValueCase::Restores::current },
                                             StateValueCase { "Letters", "abc", StateValueCase::Restores::current },
                                             StateValueCase { "Empty", "", StateValueCase::Restores::current },
                                             StateValueCase { "TwoPoints", "5.0.0", StateValueCase::Restores::current },
                                             StateValueCase { "Hexadecimal", "0x10", StateValueCase::Restores::current },
                                             StateValueCase { "TrailingLetter", "3x", StateValueCase::Restores::current },
                                             StateValueCase { "NoValue", std::nullopt, StateValueCase::Restores::defaultValue },
                                             StateValueCase { "BelowTheRange", "-5", StateValueCase::Restores::lowest },
                                             StateValueCase { "AboveTheRange", "99", StateValueCase::Restores::highest },
                                             StateValueCase { "HugeNumber", "1e300", StateValueCase::Restores::highest },
                                             StateValueCase { "BlanksAround", " 7 ", StateValueCase::Restores::seven }),
                          [] (const auto& info) { return std::string (info.param.name); });

// A state of values that cannot be read changes no parameter, at its default or not, and the
// next save holds every value.
TEST_F (PluginState, StateOfUnreadableValuesChangesNothingAndIsSavedWhole)
{
    GaldrenAudioProcessor atDefaults, moved;
    // Running both processors shows the rule holds whether parameters sit at their defaults or
    // not.
    moveEverySavedParameter (moved);

    for (auto* processor : { &atDefaults, &moved })
    {
        const auto before = savedParameterValues (*processor);
        auto xml = documentOf (saveState (*processor));

        // Replaces every PARAM value, so no parameter has a readable value left.
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            param->setAttribute ("value", "nan");

        restoreState (*processor, blockOf (*xml));
        EXPECT_EQ (savedParameterValues (*processor), before);

        const auto saved = documentOf (saveState (*processor));
        std::map<juce::String, float> savedValues;

        for (auto* param : saved->getChildWithTagNameIterator ("PARAM"))
            if (const auto value = PluginStateFormat::parseFiniteDecimal (param->getStringAttribute ("value")))
                savedValues[param->getStringAttribute ("id")] = (float) *value;

        EXPECT_EQ (savedValues, before);
    }
}

TEST_F (PluginState, UserIrSelectionRoundTrips)
{
    const auto first = writeIrFile (irFolder.getChildFile ("Room A.wav"), 1, 64).getFullPathName();
    const auto second = writeIrFile (irFolder.getChildFile ("Room B.aiff"), 2, 64).getFullPathName();

    GaldrenAudioProcessor source;
    // Cabinet 1 takes the second file and cabinet 2 the first, crossed so that a swapped index
    // would show.
    restoreState (source, stateWithUserIrs (source, { first, second }, true, 2, true, 1));
    EXPECT_EQ (source.getUserIRPaths(), juce::StringArray (first, second));
    EXPECT_EQ (source.getCabUserIRIndex (1), 2);
    EXPECT_EQ (source.getCabUserIRIndex (2), 1);

    GaldrenAudioProcessor target;
    restoreState (target, saveState (source));
    EXPECT_EQ (target.getUserIRPaths(), juce::StringArray (first, second));
    EXPECT_EQ (target.getCabUserIRIndex (1), 2);
    EXPECT_EQ (target.getCabUserIRIndex (2), 1);

    const auto saved = documentOf (saveState (target));
    const auto* element = saved->getChildByName (PluginStateFormat::userIrTag);
    // The saved path per cabinet follows its selection: cabinet 1 names the second file.
    EXPECT_EQ (element->getStringAttribute ("cab1UserPath"), second);
    EXPECT_EQ (element->getStringAttribute ("cab2UserPath"), first);
}

// The bank reads a file once however many spellings name it, and lists it under the first: a
// cabinet that asked for it under another (a link to it) plays it all the same.
TEST_F (PluginState, CabinetNamingItsIrThroughALinkPlaysTheListedFile)
{
    const auto file = writeIrFile (irFolder.getChildFile ("Room.wav"), 1, 64);
    const auto link = irFolder.getChildFile ("Link to Room.wav");
    ASSERT_TRUE (file.createSymbolicLink (link, true));

    GaldrenAudioProcessor processor;
    // The link is listed after the file, and each cabinet asks for the file under the other
    // spelling.
    restoreState (processor, stateWithUserIrs (processor, { file.getFullPathName(), link.getFullPathName() }, true, 2, true, 1));

    EXPECT_EQ (processor.getUserIRPaths(), juce::StringArray (file.getFullPathName()));
    EXPECT_EQ (processor.getCabUserIRIndex (1), 1);
    EXPECT_EQ (processor.getCabUserIRIndex (2), 1);
    // Both cabinets resolved to the listed file, so neither is reported as having fallen back.
    EXPECT_TRUE (processor.takeUserIrFallBacksToTell().empty());
}

TEST_F (PluginState, CabinetWhoseIrIsGoneFallsBackToTheFirstFactoryIr)
{
    const auto kept = writeIrFile (irFolder.getChildFile ("kept.wav"), 1, 64).getFullPathName();
    const auto gone = irFolder.getChildFile ("gone.wav").getFullPathName();

    GaldrenAudioProcessor processor;
    setPlainValue (processor, ParameterIds::cab1Index, 7.0f);
    setPlainValue (processor, ParameterIds::cab2Index, 9.0f);
    // The path list still names gone, but no such file exists, so the bank is left holding only
    // kept.
    auto xml = documentOf (stateWithUserIrs (processor, { kept, gone }, true, 2, true, 1));
    // Cabinet 1's own path now names the missing file, while its index, 2, no longer fits the
    // one-file bank.
    xml->getChildByName (PluginStateFormat::userIrTag)->setAttribute ("cab1UserPath", gone);
    restoreState (processor, blockOf (*xml));

    EXPECT_EQ (processor.getUserIRPaths(), juce::StringArray (kept));
    EXPECT_EQ (processor.getCabUserIRIndex (1), 0);
    // Falling back sets the cabinet's user index to 0 and its factory index to 1.
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::cab1Index), 1.0f);
    EXPECT_EQ (processor.getCabUserIRIndex (2), 1);
    // Cabinet 2 is untouched: its user IR still loads and its factory index stays at 9.
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::cab2Index), 9.0f);
}

// A state whose user IR file is missing (a drive not mounted) plays the first factory IR and
// tells so once; its saves go on naming the file and the selection, so that a state saved
// there plays the file again where it is found, until another IR is chosen for the cabinet.
TEST_F (PluginState, CabinetWhoseIrIsMissingKeepsAskingForIt)
{
    const auto file = writeIrFile (irFolder.getChildFile ("Far Cab.wav"), 1, 64);
    const auto path = file.getFullPathName();
    const auto away = irFolder.getChildFile ("away.wav");

    GaldrenAudioProcessor source;
    setPlainValue (source, ParameterIds::cab1Index, 7.0f);
    restoreState (source, stateWithUserIrs (source, { path }, true, 1, false, 0));
    ASSERT_EQ (source.getCabUserIRIndex (1), 1);
    // Saved while the file is present, so project names it for cabinet 1.
    const auto project = saveState (source);

    // Moves the file away, as an unmounted drive would.
    ASSERT_TRUE (file.moveFileTo (away));
    GaldrenAudioProcessor elsewhere;
    restoreState (elsewhere, project);
    EXPECT_EQ (elsewhere.getCabUserIRIndex (1), 0);
    EXPECT_FLOAT_EQ (plainValue (elsewhere, ParameterIds::cab1Index), 1.0f);
    EXPECT_TRUE (elsewhere.getUserIRPaths().isEmpty());

    const auto told = elsewhere.takeUserIrFallBacksToTell();
    ASSERT_EQ (told.size(), 1u);
    EXPECT_EQ (told[0].cabinet, 1);
    EXPECT_EQ (told[0].path, path);
    // Taking the fall-backs empties the list, so a second take returns nothing.
    EXPECT_TRUE (elsewhere.takeUserIrFallBacksToTell().empty()) << "told once";

    const auto savedElsewhere = saveState (elsewhere);
    const auto document = documentOf (savedElsewhere);
    const auto* element = document->getChildByName (PluginStateFormat::userIrTag);
    ASSERT_NE (element, nullptr);
    // Even after the fall-back, the save keeps cabinet 1's selection, its path, and an ir child
    // naming the file.
    EXPECT_EQ (element->getStringAttribute ("cab1UseUser"), "1");
    EXPECT_EQ (element->getStringAttribute ("cab1UserIndex"), "1");
    EXPECT_EQ (element->getStringAttribute ("cab1UserPath"), path);
    EXPECT_EQ (element->getStringAttribute ("cab2UseUser"), "0");
    ASSERT_NE (element->getChildByName ("ir"), nullptr);
    EXPECT_EQ (element->getChildByName ("ir")->getStringAttribute ("path"), path);

    GaldrenAudioProcessor chooser;
    restoreState (chooser, project);
    // Choosing a factory IR is what ends the request: the next save clears cab1UseUser.
    chooser.selectCabFactoryIR (1);
    EXPECT_EQ (documentOf (saveState (chooser))->getChildByName (PluginStateFormat::userIrTag)->getStringAttribute ("cab1UseUser"), "0");

    ASSERT_TRUE (away.moveFileTo (file));
    // With the file back, restoring the elsewhere save plays it again, with no fall-back to tell.
    restoreState (elsewhere, savedElsewhere);
    EXPECT_EQ (elsewhere.getCabUserIRIndex (1), 1);
    EXPECT_EQ (elsewhere.getUserIRPaths(), juce::StringArray (path));
    EXPECT_TRUE (elsewhere.takeUserIrFallBacksToTell().empty());
}

TEST_F (PluginState, StoredIndexWithoutPathNeedsThatManyLoadedFiles)
{
    juce::StringArray paths;
    for (auto name : { "a.wav", "b.wav", "c.wav" })
        paths.add (writeIrFile (irFolder.getChildFile (name), 1, 64).getFullPathName());

    GaldrenAudioProcessor processor;
    auto xml = documentOf (stateWithUserIrs (processor, paths, true, 3, false, 0));
    // An empty path leaves only the stored index, 3, to find the file, so the bank must hold at
    // least three files.
    xml->getChildByName (PluginStateFormat::userIrTag)->setAttribute ("cab1UserPath", "");
    restoreState (processor, blockOf (*xml));
    EXPECT_EQ (processor.getCabUserIRIndex (1), 3);

    irFolder.getChildFile ("c.wav").deleteFile();
    // With c.wav deleted only two files load, index 3 is out of range, and cabinet 1 gets 0.
    restoreState (processor, blockOf (*xml));
    EXPECT_EQ (processor.getCabUserIRIndex (1), 0);
}

TEST_F (PluginState, LegacyUserIrTagRestoresAndIsSavedUnderTheCurrentTag)
{
    const auto path = writeIrFile (irFolder.getChildFile ("legacy.wav"), 1, 64).getFullPathName();

    GaldrenAudioProcessor processor;
    // Writes the user IR element under the legacy tag; only cabinet 2 uses the file.
    auto xml = documentOf (stateWithUserIrs (processor, { path }, false, 0, true, 1, PluginStateFormat::legacyUserIrTag));
    restoreState (processor, blockOf (*xml));
    EXPECT_EQ (processor.getCabUserIRIndex (2), 1);

    const auto saved = documentOf (saveState (processor));
    // After one restore and save, the legacy element is gone and exactly one current element
    // remains.
    EXPECT_EQ (countChildren (*saved, PluginStateFormat::legacyUserIrTag), 0);
    EXPECT_EQ (countChildren (*saved, PluginStateFormat::userIrTag), 1);
}

TEST_F (PluginState, RestoredStateIsNotModified)
{
    GaldrenAudioProcessor source;
    setPlainValue (source, ParameterIds::amp7170Gain, 8.0f);
    source.markPresetClean ("Gal/HEAVY 1");
    source.setTunerFastMode (false);

    GaldrenAudioProcessor target;
    restoreState (target, saveState (source));
    // Runs the pending async update directly, so the modified flag is checked after any deferred
    // work from the restore.
    target.handleAsyncUpdate();

    EXPECT_EQ (target.getCurrentPresetPath(), "Gal/HEAVY 1");
    EXPECT_FALSE (target.getTunerFastMode());
    EXPECT_FALSE (target.isPresetModified());
}

TEST_F (PluginState, StateWithoutValidSnapshotTakesAFreshOne)
{
    GaldrenAudioProcessor source;
    setPlainValue (source, ParameterIds::eq60, 4.0f);
    auto xml = documentOf (saveState (source));
    // Marking the clean snapshot invalid makes the target drop the saved preset path and take a
    // fresh snapshot of what it restored, so it does not count as modified.
    xml->getChildByName (PluginStateFormat::presetDocumentTag)->setAttribute ("cleanSnapshotValid", "0");

    GaldrenAudioProcessor target;
    restoreState (target, blockOf (*xml));
    target.handleAsyncUpdate();
    EXPECT_EQ (target.getCurrentPresetPath(), "Factory/Default");
    EXPECT_FALSE (target.isPresetModified());
}

namespace
{
class RandomisedRestoration : public PluginState, public ::testing::WithParamInterface<juce::int64>
{
protected:
    /** Every saved parameter to a random normalised value, as a validator sets them. */
    static void randomise (GaldrenAudioProcessor& processor, juce::Random& random)
    {
        // Only ranged, non-developer parameters are set. nextFloat gives normalised values in 0 up
        // to but not including 1, and stepped parameters snap them.
        for (auto* base : processor.getParameters())
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base))
                if (! ParameterIds::isDeveloperParameter (parameter->getParameterID()))
                    parameter->setValueNotifyingHost (random.nextFloat());
    }
};
} // namespace

// Random values, a save, random values again, and the save restored: every parameter then reads
// the normalised value of what the state holds, a switch left at 0.52 (on, as the state's 1)
// included; the restored processor saves the same state again.
TEST_P (RandomisedRestoration, EveryParameterReadsTheStatesValue)
{
    juce::Random random (GetParam());
    GaldrenAudioProcessor processor;

    randomise (processor, random);
    const auto state = saveState (processor);
    // Randomising again before the restore means any parameter the restore skipped would keep a
    // different value and fail.
    randomise (processor, random);
    restoreState (processor, state);

    const auto document = documentOf (state);
    ASSERT_NE (document, nullptr);
    int checked = 0;

    for (auto* param : document->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        auto* parameter = processor.valueTreeState.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // Compares exact normalised values against the plain value the state holds. A switch set
        // to 0.52 was saved as 1, so it must now read 1.0.
        EXPECT_EQ (parameter->getValue(), parameter->convertTo0to1 ((float) param->getDoubleAttribute ("value"))) << id;
        ++checked;
    }

    // The document holds one PARAM per saved parameter, no more and no fewer.
    EXPECT_EQ (checked, (int) savedParameterValues (processor).size());
    // Byte-for-byte equal, so restore followed by save changes nothing in the block.
    EXPECT_EQ (saveState (processor), state);
}

// Ten fixed seeds, each named "Seed" plus its decimal value, so a failing seed can be rerun alone
// by that name.
INSTANTIATE_TEST_SUITE_P (PluginState,
                          RandomisedRestoration,
                          ::testing::Values (0x535c4e0, 1, 2, 3, 4, 5, 6, 7, 8, 9),
                          [] (const auto& info) { return "Seed" + std::to_string (info.param); });
