/*
 * Reads and writes the plugin's state block, which is XML in the framework's binary wrapper
 * holding PARAM children, a user IR element and a preset document element. readState parses the
 * block and lifts out the preset document. It then rebuilds a tree with one PARAM for each ranged
 * parameter in id order and loads the listed user IR files. Finally it works out which bank
 * position each cabinet uses, and for a missing file it sets the cabinet's index parameter and
 * records the wanted path. createStrippedStateXml copies the live state, drops transient,
 * developer and preset-document entries, and writes the user IR element, adding an unloaded
 * cabinet's path to the list so that it survives the next save. Size limits bound the block, each
 * path and the snapshot text.
 */
#include "PluginStateFormat.h"

#include "ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

bool isTag (const juce::XmlElement& element, const juce::String& tag)
{
    // Tags are compared without case, so "presetdocument" matches "PresetDocument".
    return element.getTagName().equalsIgnoreCase (tag);
}

const juce::XmlElement* firstChildTagged (const juce::XmlElement& parent, const juce::String& tag)
{
    for (auto* child : parent.getChildIterator())
        if (isTag (*child, tag))
            return child;

    return nullptr;
}

/** text with each line break (LF, CR or CR LF) written CR LF, in one pass: String::replace
    copies the whole text at each break. */
juce::String withCrLfLineBreaks (const juce::String& text)
{
    // The byte count plus a little slack is only a starting capacity, since each lone LF or CR
    // grows by one byte.
    juce::MemoryOutputStream out (text.getNumBytesAsUTF8() + 64);

    for (auto cursor = text.getCharPointer(); ! cursor.isEmpty();)
    {
        const auto character = cursor.getAndAdvance();

        if (character == '\r' || character == '\n')
        {
            // CR followed by LF counts as one break, and a lone LF or a lone CR also becomes CR
            // LF, so "a\rb\nc\r\nd" becomes "a\r\nb\r\nc\r\nd".
            if (character == '\r' && *cursor == '\n')
                ++cursor;

            out << "\r\n";
        }
        else
        {
            out.appendUTF8Char (character);
        }
    }

    return out.toUTF8();
}

/** A path read from a document, or empty when it is longer than any file's. */
juce::String pathWithinLimit (const juce::String& path)
{
    // An over-long path comes back empty, and the readers below treat empty as no path.
    return path.getNumBytesAsUTF8() <= (size_t) DocumentLimits::pathBytes ? path : juce::String();
}

bool isDeveloperReverbId (const juce::String& id)
{
    // The prefix test is case-sensitive, while the single named id is compared without case.
    // Matching entries are skipped when PARAMs are read and removed when state is stripped.
    return id.startsWith ("reverbRackDevLite") || id.equalsIgnoreCase ("reverbRackDevAudibleLengthDebug");
}

/** The XML text that the framework's binary reader would parse, or nothing for another layout. */
std::optional<juce::String> binaryXmlText (const void* data, int sizeInBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    // The layout is four marker bytes, a 32-bit little-endian length, then UTF-8 text. The size
    // test requires at least one byte after the header.
    if (sizeInBytes <= 8 || std::memcmp (bytes, "VC2!", 4) != 0)
        return std::nullopt;

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return std::nullopt;

    // The length is capped at the bytes actually present, so a header that claims more than the
    // block holds reads only what is there.
    return juce::String::fromUTF8 (bytes + 8, std::min (length, sizeInBytes - 8));
}

// A file path as the user IR list holds it; relative paths would depend on the working folder.
std::optional<juce::File> absoluteFile (const juce::String& path)
{
    const auto trimmed = path.trim();

    // Relative paths give nothing, so they never match and are never loaded through this helper.
    if (! juce::File::isAbsolutePath (trimmed))
        return std::nullopt;

    return juce::File (trimmed);
}

juce::ValueTree parameterElement (const juce::String& id, double value)
{
    juce::ValueTree element (paramType);
    element.setProperty (idProperty, id, nullptr);
    element.setProperty (valueProperty, value, nullptr);
    return element;
}

/** The ranged parameters in the order of the framework's tree: sorted by id. */
std::vector<juce::RangedAudioParameter*> parametersById (juce::AudioProcessorValueTreeState& parameters)
{
    std::vector<juce::RangedAudioParameter*> ranged;

    for (auto* base : parameters.processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base))
            ranged.push_back (parameter);

    // String::compare orders ids case-sensitively, giving the same order for createDefaultStateXml
    // and toParameterTree.
    std::sort (ranged.begin(), ranged.end(), [] (auto* a, auto* b) { return a->getParameterID().compare (b->getParameterID()) < 0; });
    return ranged;
}

double currentValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

/** What a PARAM of the parameter restores (see toParameterTree). */
double restoredValue (const juce::RangedAudioParameter& parameter, const juce::XmlElement& element)
{
    // A PARAM without a value restores the default, and an unreadable or non-finite value keeps
    // the current value. A readable value is clamped into the range, so 1e9 lands on range.end.
    if (! element.hasAttribute (valueProperty.toString()))
        return parameter.convertFrom0to1 (parameter.getDefaultValue());

    const auto read = PluginStateFormat::parseFiniteDecimal (element.getStringAttribute (valueProperty));

    if (! read.has_value())
        return currentValue (parameter);

    const auto& range = parameter.getNormalisableRange();
    return juce::jlimit ((double) range.start, (double) range.end, *read);
}
} // namespace

std::optional<PluginStateFormat::RestoredState> PluginStateFormat::readState (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes)
{
    // Any block that fails the size, layout, parse or root-tag checks gives a null root, and so no
    // state at all.
    const auto xml = parseStateBlock (data, sizeInBytes, stateType).root;

    if (xml == nullptr)
        return std::nullopt;

    RestoredState restored;
    restored.document = readPresetDocument (*xml);
    // The preset document is taken out of the XML before the parameter tree and the user IR state
    // are read from it.
    removeChildrenTagged (*xml, presetDocumentTag);

    restored.tree = toParameterTree (parameters, *xml);

    // Either tag is accepted, and only the first child carrying one of them is read.
    const auto userIrState = readUserIRState (*xml, { userIrTag, legacyUserIrTag });
    restored.userIrs = UserIrFileLoader::loadFiles (userIrState.paths);
    const std::array<bool, 2> useUser { userIrState.cab1UseUser, userIrState.cab2UseUser };
    const std::array<const char*, 2> indexIds { ParameterIds::cab1Index, ParameterIds::cab2Index };

    for (size_t cab = 0; cab < 2; ++cab)
    {
        // Position 0 means the cabinet uses no loaded user IR, and 1 and up are 1-based places in
        // loadedPaths.
        restored.cabUserPositions[cab] = resolveUserIrPosition (userIrState, (int) cab + 1, restored.userIrs.loadedPaths);

        // The cabinet asked for a user IR that is not in the loaded bank. Its index parameter is
        // set in the tree, and the wanted path is kept so that createStrippedStateXml can list it
        // again on save.
        if (userIrState.found && useUser[cab] && restored.cabUserPositions[cab] == 0)
        {
            setParameterInState (parameters, restored.tree, indexIds[cab]);
            restored.unloadedUserIrs.push_back ({ (int) cab + 1, wantedUserIrPath (userIrState, (int) cab + 1) });
        }
    }

    // Without the attribute, tunerFastMode keeps the RestoredState default.
    if (xml->hasAttribute (tunerFastModeAttribute))
        restored.tunerFastMode = xml->getIntAttribute (tunerFastModeAttribute) != 0;

    return restored;
}

void PluginStateFormat::stripTransientState (juce::ValueTree& state)
{
    state.removeProperty ("uiLastTab", nullptr);
    state.removeProperty ("uiShortcutsEnabled", nullptr);
    state.removeProperty (tunerFastModeAttribute, nullptr);

    // Walking backwards means removing a child never shifts the indices still to be visited.
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        const auto child = state.getChild (i);
        const auto isPresetDocument = child.getType().toString().equalsIgnoreCase (presetDocumentTag);

        if (isPresetDocument || (child.hasProperty (idProperty) && isDeveloperReverbId (child[idProperty].toString())))
            state.removeChild (i, nullptr);
    }
}

void PluginStateFormat::writeUserIRState (juce::XmlElement& root,
                                          const juce::String& tag,
                                          const juce::StringArray& bankPaths,
                                          bool cab1UseUser,
                                          int cab1UserIndex,
                                          bool cab2UseUser,
                                          int cab2UserIndex)
{
    removeChildrenTagged (root, tag);
    removeChildrenTagged (root, legacyUserIrTag);

    // A cabinet using a user IR stores an index of at least 1, even if it was given -3, while any
    // other cabinet stores 0.
    const auto storedIndex = [] (bool useUser, int index) { return useUser ? juce::jmax (index, 1) : 0; };
    const auto storedPath = [&bankPaths] (bool useUser, int index) {
        // The index is 1-based, so index 2 of a three-path bank stores bankPaths[1], and an index
        // outside the bank stores an empty path.
        return useUser && index >= 1 && index <= bankPaths.size() ? bankPaths[index - 1] : juce::String();
    };

    auto element = std::make_unique<juce::XmlElement> (tag);
    element->setAttribute ("schemaVersion", 1);
    element->setAttribute ("cab1UseUser", cab1UseUser ? 1 : 0);
    element->setAttribute ("cab2UseUser", cab2UseUser ? 1 : 0);
    element->setAttribute ("cab1UserIndex", storedIndex (cab1UseUser, cab1UserIndex));
    element->setAttribute ("cab2UserIndex", storedIndex (cab2UseUser, cab2UserIndex));
    element->setAttribute ("cab1UserPath", storedPath (cab1UseUser, cab1UserIndex));
    element->setAttribute ("cab2UserPath", storedPath (cab2UseUser, cab2UserIndex));

    for (const auto& path : bankPaths)
        element->createNewChildElement ("ir")->setAttribute ("path", path);

    // root takes ownership of the element.
    root.addChildElement (element.release());
}

PluginStateFormat::UserIRState PluginStateFormat::readUserIRState (const juce::XmlElement& root, const juce::StringArray& acceptedTags)
{
    UserIRState result;

    for (auto* child : root.getChildIterator())
    {
        // contains with true compares tags without case.
        if (! acceptedTags.contains (child->getTagName(), true))
            continue;

        result.found = true;
        result.cab1UseUser = child->getBoolAttribute ("cab1UseUser");
        result.cab2UseUser = child->getBoolAttribute ("cab2UseUser");
        result.cab1UserIndex = child->getIntAttribute ("cab1UserIndex");
        result.cab2UserIndex = child->getIntAttribute ("cab2UserIndex");
        result.cab1UserPath = pathWithinLimit (child->getStringAttribute ("cab1UserPath"));
        result.cab2UserPath = pathWithinLimit (child->getStringAttribute ("cab2UserPath"));

        for (auto* ir : child->getChildIterator())
            if (isTag (*ir, "ir"))
                if (const auto path = pathWithinLimit (ir->getStringAttribute ("path").trim()); path.isNotEmpty())
                    result.paths.add (path);

        // Only the first accepted element is read, and any later ones are ignored.
        break;
    }

    return result;
}

int PluginStateFormat::resolveUserIrPosition (const UserIRState& state, int cabinet, const juce::StringArray& loadedPaths)
{
    const auto useUser = cabinet == 2 ? state.cab2UseUser : state.cab1UseUser;
    const auto& storedPath = cabinet == 2 ? state.cab2UserPath : state.cab1UserPath;
    const auto storedIndex = cabinet == 2 ? state.cab2UserIndex : state.cab1UserIndex;

    if (! state.found || ! useUser)
        return 0;

    // The stored path is matched first. The index counts only when no path was stored, so a stored
    // path missing from the bank gives 0 even when the index is in range.
    if (const auto position = indexOfUserIRPath (loadedPaths, storedPath); position > 0)
        return position;

    return storedPath.trim().isEmpty() && storedIndex >= 1 && storedIndex <= loadedPaths.size() ? storedIndex : 0;
}

juce::String PluginStateFormat::wantedUserIrPath (const UserIRState& state, int cabinet)
{
    // A stored path wins over the index, and the index picks from the listed paths, which need not
    // have loaded.
    if (const auto path = (cabinet == 2 ? state.cab2UserPath : state.cab1UserPath).trim(); path.isNotEmpty())
        return path;

    const auto index = cabinet == 2 ? state.cab2UserIndex : state.cab1UserIndex;
    return index >= 1 && index <= state.paths.size() ? state.paths[index - 1].trim() : juce::String();
}

PresetDocument::Contents PluginStateFormat::readPresetDocument (const juce::XmlElement& root)
{
    // These values stand when the document has no preset document element.
    PresetDocument::Contents document { PresetDocument::defaultPath, {}, false };

    if (const auto* element = firstChildTagged (root, presetDocumentTag))
    {
        if (const auto path = pathWithinLimit (element->getStringAttribute ("currentPresetPath").trim()); path.isNotEmpty())
            document.path = path;

        // A missing attribute reads as false.
        document.cleanSnapshotValid = element->getBoolAttribute ("cleanSnapshotValid");

        // The XML reader turns the text's CR LF line breaks into LF; the snapshot texts it is
        // compared with use CR LF, so without this a restored preset would always read as modified.
        // One far longer than any snapshot of the program's is not taken, so not saved back.
        if (const auto* clean = firstChildTagged (*element, "cleanSnapshot"))
            if (const auto text = clean->getAllSubText(); text.getNumBytesAsUTF8() <= (size_t) DocumentLimits::cleanSnapshotBytes)
                document.cleanSnapshot = withCrLfLineBreaks (text);
    }

    return document;
}

void PluginStateFormat::writePresetDocument (juce::XmlElement& root, const PresetDocument::Contents& document)
{
    auto* element = root.createNewChildElement (presetDocumentTag);
    element->setAttribute ("currentPresetPath", document.path);
    element->setAttribute ("cleanSnapshotValid", document.cleanSnapshotValid ? 1 : 0);
    element->createNewChildElement ("cleanSnapshot")->addTextElement (document.cleanSnapshot);
}

void PluginStateFormat::removeChildrenTagged (juce::XmlElement& root, const juce::String& tag)
{
    for (auto* child = root.getFirstChildElement(); child != nullptr;)
    {
        // The next sibling is fetched first, because removeChildElement with true deletes the
        // child.
        auto* next = child->getNextElement();

        if (isTag (*child, tag))
            root.removeChildElement (child, true);

        child = next;
    }
}

int PluginStateFormat::indexOfUserIRPath (const juce::StringArray& paths, const juce::String& path)
{
    const auto file = absoluteFile (path);

    if (! file.has_value())
        return 0;

    // The bank lists a file once, under the first of its spellings (links, "..") that a list named.
    const auto wanted = UserIrFileLoader::canonicalPath (file->getFullPathName());

    // The result is the 1-based place of the first listed path with the same canonical path, or 0
    // when there is none.
    for (int i = 0; i < paths.size(); ++i)
        if (const auto listed = absoluteFile (paths[i]); listed.has_value() && UserIrFileLoader::canonicalPath (listed->getFullPathName()) == wanted)
            return i + 1;

    return 0;
}

void PluginStateFormat::setParameterInState (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& state, const juce::String& id)
{
    auto* parameter = parameters.getParameter (id);

    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    // Mapping 1 to 0..1 and back leaves the value as the range clamps and snaps it.
    const auto value = range.convertFrom0to1 (range.convertTo0to1 (1.0f));

    // Only the first PARAM with a matching id (case ignored) changes, and when there is none
    // nothing is added.
    for (auto child : state)
    {
        if (child[idProperty].toString().equalsIgnoreCase (id))
        {
            child.setProperty (valueProperty, value, nullptr);
            return;
        }
    }
}

juce::ValueTree PluginStateFormat::toParameterTree (juce::AudioProcessorValueTreeState& parameters, const juce::XmlElement& root)
{
    // The last PARAM of an id decides, as in the framework's restore. Nothing else of the
    // document is taken, so that what is saved later is the program's own document.
    std::map<juce::String, const juce::XmlElement*> lastOfId;

    for (auto* child : root.getChildIterator())
    {
        // Unlike isTag, this match is case-sensitive.
        if (child->getTagName() != paramType.toString())
            continue;

        // Unknown and developer ids are skipped, and a later PARAM with the same id replaces the
        // earlier one in the map.
        if (const auto id = child->getStringAttribute (idProperty); parameters.getParameter (id) != nullptr && ! isDeveloperReverbId (id))
            lastOfId[id] = child;
    }

    juce::ValueTree tree (stateType);

    for (auto* parameter : parametersById (parameters))
    {
        const auto found = lastOfId.find (parameter->getParameterID());
        // A parameter absent from the document keeps its current value, so the tree always holds
        // every ranged parameter.
        const auto value = found != lastOfId.end() ? restoredValue (*parameter, *found->second) : currentValue (*parameter);
        tree.appendChild (parameterElement (parameter->getParameterID(), value), nullptr);
    }

    return tree;
}

void PluginStateFormat::settleParametersOnTree (juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* base : parameters.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
        // Parameters that are not ranged, or that have no value in the tree, are skipped.
        const auto* treeValue = parameter != nullptr ? parameters.getRawParameterValue (parameter->getParameterID()) : nullptr;

        if (treeValue == nullptr)
            continue;

        // Only a value that differs is pushed, so the host hears of just the parameters that the
        // tree changed.
        if (const auto normalised = parameter->convertTo0to1 (treeValue->load()); parameter->getValue() != normalised)
            parameter->setValueNotifyingHost (normalised);
    }
}

std::unique_ptr<juce::XmlElement> PluginStateFormat::createStrippedStateXml (juce::AudioProcessorValueTreeState& parameters,
                                                                             const juce::StringArray& bankPaths,
                                                                             CabUserIrSelection selection)
{
    auto state = parameters.copyState();
    stripTransientState (state);
    auto xml = state.createXml();

    if (xml == nullptr)
        return nullptr;

    // A cabinet asking for a file that did not load names it among the listed paths.
    auto paths = bankPaths;
    // Say cab1 has index 0 and asks for an unloaded /a.wav with two listed paths: the path is
    // added and cab1 gets 3. Cab2 asking for the same file then finds it at 3, because both calls
    // share paths and cab1 goes first.
    const auto savedPosition = [&paths] (int userIndex, const juce::String& unloadedPath) {
        if (userIndex > 0 || unloadedPath.trim().isEmpty())
            return userIndex;

        if (const auto listed = indexOfUserIRPath (paths, unloadedPath); listed > 0)
            return listed;

        paths.add (unloadedPath.trim());
        return paths.size();
    };

    const auto cab1Position = savedPosition (selection.cab1UserIndex, selection.unloadedPaths[0]);
    const auto cab2Position = savedPosition (selection.cab2UserIndex, selection.unloadedPaths[1]);
    // A position above 0 is what marks a cabinet as using a user IR.
    writeUserIRState (*xml, userIrTag, paths, cab1Position > 0, cab1Position, cab2Position > 0, cab2Position);
    return xml;
}

std::unique_ptr<juce::XmlElement> PluginStateFormat::createDefaultStateXml (juce::AudioProcessorValueTreeState& parameters)
{
    juce::ValueTree state (stateType);

    for (auto* parameter : parametersById (parameters))
        state.appendChild (parameterElement (parameter->getParameterID(), parameter->convertFrom0to1 (parameter->getDefaultValue())), nullptr);

    return state.createXml();
}

GuardedXml::Parsed PluginStateFormat::parseStateBlock (const void* data, int sizeInBytes, const juce::String& rootTag)
{
    // A null pointer, an empty block and one larger than maxBlockBytes give an empty result.
    if (data == nullptr || sizeInBytes <= 0 || sizeInBytes > maxBlockBytes)
        return {};

    const auto text = binaryXmlText (data, sizeInBytes);

    if (! text.has_value())
        return {};

    auto parsed = GuardedXml::read (*text);

    // A root with the wrong tag is dropped, so callers see no document.
    if (parsed.root != nullptr && ! isTag (*parsed.root, rootTag))
        parsed.root.reset();

    return parsed;
}

std::optional<double> PluginStateFormat::parseFiniteDecimal (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return std::nullopt;

    auto cursor = trimmed.getCharPointer();
    // readDoubleValue moves the cursor past what it read, so any text left over shows up below.
    const auto value = juce::CharacterFunctions::readDoubleValue (cursor);

    // Only text that is entirely a finite number passes, so "1.5" is read while "1.5 dB" and
    // "1.5x" give nothing.
    if (! cursor.isEmpty() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

juce::MemoryBlock PluginStateFormat::toStateBlock (const juce::XmlElement& root)
{
    juce::MemoryBlock block;
    // This is the framework's binary wrapper, the layout binaryXmlText reads back.
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return block;
}

juce::String PluginStateFormat::toSnapshotText (const juce::XmlElement& root)
{
    return root.toString();
}
