/*
 * Maps preset ids to .hux files below the preset root, and saves, loads and deletes them. A save
 * writes the processor's stripped state, including the cab view's user IR picks, without retired
 * panel entries. A load reads the size-limited file, parses it as this plug-in's state and notes
 * its EQ and user IR facts before the restore overwrites the parameters. It then restores the
 * state, puts the editor settings back, may switch the EQ on, re-selects the cabs, runs afterLoad
 * and marks the preset clean.
 */
#include "presets/PresetImpl.h"

#include "editor/views/CabSelector.h"
#include "editor/views/CabView.h"
#include "editor/views/ParameterGesture.h"
#include "processor/FactoryIRs.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "processor/PluginStateFormat.h"
#include "processor/PresetFolders.h"
#include "files/SmallFileReader.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

namespace
{
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");
// These editor settings survive a load: the preset's own values for them are always discarded.
const std::array<juce::Identifier, 2> editorProperties { juce::Identifier ("uiLastTab"), juce::Identifier ("uiShortcutsEnabled") };
// Indexed by cab number minus 1.
const std::array<const char*, 2> cabIndexIds { ParameterIds::cab1Index, ParameterIds::cab2Index };

// Ids of panels that older versions kept beside the parameters; a preset never carries them.
const juce::StringArray retiredPanelIds { "advancedPanelVisible", "pedalsPanelVisible" };

/** Why SmallFileReader gave nothing for a preset file that is there. */
juce::String whyNotRead (const juce::File& file)
{
    // With an error code the query cannot throw. On an error it reports no regular file, and the
    // generic reason is given.
    std::error_code error;

    if (std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error))
    {
        if (file.getSize() == 0)
            return "it is empty";

        if (file.getSize() > PresetFolders::maxPresetFileBytes)
            return "it is larger than " + juce::String (PresetFolders::maxPresetFileBytes / (1024 * 1024)) + " MB";
    }

    return "it could not be opened";
}

/** Why bytes that were read hold no preset of this program. */
juce::String whyNotParsed (const juce::MemoryBlock& bytes, const GuardedXml::Parsed& parsed)
{
    if (parsed.declaresDocumentType)
        return "it holds a document type declaration, which GALDREN does not read";

    // Host states and presets begin with the framework's binary XML mark.
    const auto marked = bytes.getSize() >= 4 && std::memcmp (bytes.getData(), "VC2!", 4) == 0;
    // Bytes that carry the mark but did not parse are reported as damaged; bytes without it are
    // reported as foreign.
    return marked ? "it is damaged or cut short" : "it is not a GALDREN preset";
}

// The cab EQ's filters and bands: a preset that changes any of these counts as changing the EQ.
const juce::StringArray eqValueIds { ParameterIds::cabEqHPF,
                                     ParameterIds::eq60,
                                     ParameterIds::eq125,
                                     ParameterIds::eq250,
                                     ParameterIds::eq500,
                                     ParameterIds::eq1k,
                                     ParameterIds::eq2k,
                                     ParameterIds::eq4k,
                                     ParameterIds::eq8k,
                                     ParameterIds::cabEqLPF };
} // namespace

/** What a load reads from the preset's bytes before handing them to the state restore. */
struct GaldrenAudioProcessorEditor::PresetImpl::PreRead
{
    // Set when the preset has a cabEqBypass entry.
    bool presetHasEqBypass = false;
    // True when that entry's value is a finite decimal within 0 ... 1.
    bool presetEqBypassReadable = false;
    // Set when any value listed in eqValueIds differs from its parameter's default.
    bool presetEqDiffers = false;
    // The preset's user IR entries as stored, read before the restore.
    PluginStateFormat::UserIRState userIrs;
};

GaldrenAudioProcessorEditor::PresetImpl::PresetImpl (GaldrenAudioProcessorEditor& e, GaldrenAudioProcessor& p, std::function<void()> onLoaded)
    : editor (e), processor (p), afterLoad (std::move (onLoaded))
{
}

GaldrenAudioProcessorEditor::PresetImpl::~PresetImpl() = default;

juce::String GaldrenAudioProcessorEditor::PresetImpl::normaliseId (const juce::String& id)
{
    // Example: " Factory\Clean " becomes "Factory/Clean".
    return id.trim().replaceCharacter ('\\', '/');
}

juce::File GaldrenAudioProcessorEditor::PresetImpl::getPresetRootFolder()
{
    return PresetFolders::presetRootFolder();
}

juce::File GaldrenAudioProcessorEditor::PresetImpl::getFileForPreset (const juce::String& id)
{
    // A listed name holding what the reading below would change: "Lead ", "AC\DC", "AC:DC".
    if (id.containsChar ('/'))
        if (const auto asSpelled = fileBelowRoot (id, true); asSpelled.existsAsFile())
            return asSpelled;

    // A bare name goes to the user folder, so "Lead" is read as "<user folder>/Lead".
    auto path = normaliseId (id);

    if (! path.containsChar ('/'))
        path = juce::String (PresetFolders::userFolder) + "/" + path;

    return fileBelowRoot (path, false);
}

juce::File GaldrenAudioProcessorEditor::PresetImpl::fileBelowRoot (const juce::String& path, bool allowColons)
{
    // Only names below the root: a crafted id must not reach any other file.
    for (const auto& component : juce::StringArray::fromTokens (path, "/", {}))
        if (component.isEmpty() || component == "." || component == ".." || (! allowColons && component.containsChar (':')))
            return {};

    if (path.startsWithChar ('~'))
        return {};

    const auto root = getPresetRootFolder();
    const auto file = root.getChildFile (path + PresetFolders::fileExtension);
    // A final check on the resolved file itself, so that nothing outside the root is returned.
    return file.isAChildOf (root) ? file : juce::File();
}

bool GaldrenAudioProcessorEditor::PresetImpl::isFactoryPreset (const juce::String& id)
{
    const auto path = normaliseId (id);

    if (path.isEmpty())
        return false;

    // Bare names count as factory, as do ids under "Factory/" or "Gal/" in any case, so
    // deletePreset refuses all of them. An empty id counts as neither.
    return ! path.containsChar ('/') || path.startsWithIgnoreCase ("Factory/") || path.startsWithIgnoreCase ("Gal/");
}

bool GaldrenAudioProcessorEditor::PresetImpl::deletePreset (const juce::String& id)
{
    if (isFactoryPreset (id))
        return false;

    const auto file = getFileForPreset (id);
    return file.existsAsFile() && file.deleteFile();
}

AtomicFileWriter::Result GaldrenAudioProcessorEditor::PresetImpl::savePreset (const juce::String& id, bool overwrite)
{
    const auto file = getFileForPreset (id);

    if (file == juce::File())
        return AtomicFileWriter::Result::failure ("The name cannot be used for a preset file.");

    // Creates the folder on the first save into it.
    file.getParentDirectory().createDirectory();

    const auto selection = readCabSelection();
    auto xml = PluginStateFormat::createStrippedStateXml (processor.valueTreeState, processor.getUserIRPaths(), selection);

    if (xml == nullptr)
        return AtomicFileWriter::Result::failure ("The sound could not be read.");

    // The next sibling is kept before any removal, because removeChildElement with true deletes
    // the child.
    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();

        if (retiredPanelIds.contains (child->getStringAttribute (idProperty), true))
            xml->removeChildElement (child, true);

        child = next;
    }

    // overwrite decides whether an existing file is replaced or kept.
    const auto existing = overwrite ? AtomicFileWriter::Existing::replace : AtomicFileWriter::Existing::keep;
    auto result = AtomicFileWriter::write (file, PluginStateFormat::toStateBlock (*xml), existing);

    // Only a file that was actually written clears the preset's dirty mark.
    if (result.wasWritten())
        processor.markPresetClean (id);

    return result;
}

juce::Result GaldrenAudioProcessorEditor::PresetImpl::loadPreset (const juce::String& id)
{
    const auto file = getFileForPreset (id);

    if (! file.existsAsFile())
        return juce::Result::fail ("it is not there");

    // The current editor settings, taken before the restore changes the state tree.
    EditorProperties before;

    for (size_t i = 0; i < editorProperties.size(); ++i)
        if (const auto* value = processor.valueTreeState.state.getPropertyPointer (editorProperties[i]))
            before[i] = *value;
    // Gives nothing for a file that is missing, unreadable, empty or over the size limit;
    // whyNotRead then tells these cases apart for the message.
    const auto bytes = SmallFileReader::read (file, PresetFolders::maxPresetFileBytes);

    if (! bytes.has_value())
        return juce::Result::fail (whyNotRead (file));

    // Only a state of this plug-in counts as loaded: anything else would leave the sound as it
    // was and still mark the preset clean.
    const auto parsed = PluginStateFormat::parseStateBlock (bytes->getData(), (int) bytes->getSize(), PluginStateFormat::stateType);
    const auto& xml = parsed.root;

    if (xml == nullptr)
        return juce::Result::fail (whyNotParsed (*bytes, parsed));

    PreRead preRead;

    // Scans the parameter entries before the restore, while only the preset's own stored values
    // are at hand.
    for (auto* child : xml->getChildIterator())
    {
        if (! child->hasAttribute (idProperty))
            continue;

        const auto childId = child->getStringAttribute (idProperty);
        const auto value = PluginStateFormat::parseFiniteDecimal (child->getStringAttribute (valueProperty));

        if (childId.equalsIgnoreCase (ParameterIds::cabEqBypass))
        {
            preRead.presetHasEqBypass = true;
            // A bypass value that is missing, not finite or outside 0 ... 1 counts as the preset
            // not saying whether the EQ is bypassed.
            preRead.presetEqBypassReadable = value.has_value() && *value >= 0.0 && *value <= 1.0;
        }
        else if (eqValueIds.contains (childId, true) && value.has_value())
        {
            // The match was caseless, so the parameter is looked up under the list's own spelling.
            // Example: a stored value that normalises to 0.6 against a default of 0.5 sets
            // presetEqDiffers.
            if (auto* parameter = processor.valueTreeState.getParameter (eqValueIds[eqValueIds.indexOf (childId, true)]))
                if (std::abs (parameter->convertTo0to1 ((float) *value) - parameter->getDefaultValue()) > 1.0e-6f)
                    preRead.presetEqDiffers = true;
        }
    }

    // Accepts the user IR entry under either the current tag or the legacy one.
    preRead.userIrs = PluginStateFormat::readUserIRState (*xml, { PluginStateFormat::userIrTag, PluginStateFormat::legacyUserIrTag });

    processor.setStateInformation (bytes->getData(), (int) bytes->getSize());

    restoreEditorProperties (before);
    switchOnEqOfOlderPreset (preRead);
    reselectCabs (preRead);

    if (afterLoad)
        afterLoad();

    // Marking clean comes after all the adjustments above, which may change parameters.
    processor.markPresetClean (id);
    processor.markEqDirty();
    return juce::Result::ok();
}

void GaldrenAudioProcessorEditor::PresetImpl::restoreEditorProperties (const EditorProperties& before)
{
    auto& state = processor.valueTreeState.state;

    for (size_t i = 0; i < editorProperties.size(); ++i)
    {
        // A setting that was absent before is removed, so a preset cannot add it either.
        if (before[i].has_value())
            state.setProperty (editorProperties[i], *before[i], nullptr);
        else
            state.removeProperty (editorProperties[i], nullptr);
    }
}

void GaldrenAudioProcessorEditor::PresetImpl::switchOnEqOfOlderPreset (const PreRead& preRead)
{
    // "cabEqBypass" on means bypassed. A preset from before the switch existed that changes the
    // EQ gets its EQ heard; a preset that says what it wants keeps that.
    if (! preRead.presetEqDiffers || (preRead.presetHasEqBypass && preRead.presetEqBypassReadable))
        return;

    // This only switches the EQ on: a bypass already below 0.5 is left alone.
    if (auto* bypass = processor.valueTreeState.getParameter (ParameterIds::cabEqBypass); bypass != nullptr && bypass->getValue() >= 0.5f)
        setParameterInOneGesture (*bypass, 0.0f);
}

PluginStateFormat::CabUserIrSelection GaldrenAudioProcessorEditor::PresetImpl::readCabSelection() const
{
    PluginStateFormat::CabUserIrSelection selection;

    if (auto* view = editor.cabView.get())
    {
        const auto userIndex = [view] (int cab) {
            auto& selector = view->getCabSelector (cab);
            // A selector in user mode gives its selected index, at least 1; factory mode gives 0.
            return selector.irMode == CabSelector::IrMode::user ? juce::jmax (1, selector.getSelectedIndex()) : 0;
        };

        selection.cab1UserIndex = userIndex (1);
        selection.cab2UserIndex = userIndex (2);
    }

    // The unloaded paths come from the processor, not from the view.
    selection.unloadedPaths = processor.getCabUserIrSelection().unloadedPaths;
    return selection;
}

void GaldrenAudioProcessorEditor::PresetImpl::reselectCabs (const PreRead& preRead)
{
    auto* view = editor.cabView.get();

    if (view == nullptr)
        return;

    // The state restore has loaded the preset's user IRs within the loader's limits and
    // published them: its bank is the list the stored selections point into.
    const auto loadedPaths = processor.getUserIRPaths();
    const auto& userIrs = preRead.userIrs;
    // At least 1, so the clamp below has a valid range even when there are no factory IRs.
    const auto numFactoryIrs = juce::jmax (1, (int) getFactoryIRs().size());

    for (int cab = 1; cab <= 2; ++cab)
    {
        auto* indexParameter = processor.valueTreeState.getParameter (cabIndexIds[(size_t) cab - 1]);
        // The stored index in parameter units, rounded to a whole number. Without the parameter
        // the cab uses 1.
        const auto storedIndex = indexParameter != nullptr ? juce::roundToInt (indexParameter->convertFrom0to1 (indexParameter->getValue())) : 1;
        const auto factoryIndex = juce::jlimit (1, numFactoryIrs, storedIndex);
        // A cab uses a user IR only when the preset's user IR entry was found and asks for one for
        // that cab.
        const auto useUser = userIrs.found && (cab == 2 ? userIrs.cab2UseUser : userIrs.cab1UseUser);

        if (! useUser)
        {
            view->selectCab (cab, false, factoryIndex, false);
            continue;
        }

        // A position above 0 is the IR's place in the bank that the restore loaded.
        if (const auto position = PluginStateFormat::resolveUserIrPosition (userIrs, cab, loadedPaths); position > 0)
        {
            view->selectCab (cab, true, position, false);
            continue;
        }

        // The restore sent the cab to factory IR 1; it keeps asking for its file, which a
        // choice of the selector's would end.
        if (indexParameter != nullptr && storedIndex != 1)
            setParameterInOneGesture (*indexParameter, indexParameter->convertTo0to1 (1.0f));
    }

    // Reported once both cabs are set.
    view->tellUserIrFallBacks (processor.takeUserIrFallBacksToTell());
}
