#pragma once

#include "files/DocumentLimits.h"
#include "files/GuardedXml.h"
#include "files/PresetDocument.h"
#include "files/UserIrFileLoader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

/** The plug-in's saved state: host chunks and ".hux" preset files share one form, the binary
    XML container ("VC2!", 32-bit little-endian length, UTF-8 XML, a zero byte) around a
    "GaldrenParameters" document. The document holds the parameter tree's PARAM children, the
    user IR element (bank paths and the cabinets' user IR selection) and, in host chunks only,
    the preset document and the tuner's fast-mode switch.

    Stateless helpers; any thread, as long as the caller owns the trees it passes.
*/
struct PluginStateFormat
{
    /** The parameter tree's type and the document's root tag. Read from here, never from a live
        tree: a host may replace that tree on another thread at any moment. */
    static constexpr const char* stateType = "GaldrenParameters";
    static constexpr const char* userIrTag = "huxGALDRENUserIRState";
    static constexpr const char* legacyUserIrTag = "huxQORUserIRState";
    static constexpr const char* presetDocumentTag = "huxGALDRENPresetDocument";
    static constexpr const char* tunerFastModeAttribute = "tunerFastModeSession";

    /** The largest block that is parsed: a real state is a few hundred kilobytes at most. */
    static constexpr int maxBlockBytes = DocumentLimits::stateBlockBytes;

    /** Which user IR each cabinet plays: index is a 1-based bank position, 0 for the factory IR.
        A cabinet on its factory IR may still ask for a user IR whose file did not load (its
        unloaded path): a saved state names that file, so that it plays where it loads again. */
    struct CabUserIrSelection
    {
        int cab1UserIndex = 0;
        int cab2UserIndex = 0;
        std::array<juce::String, 2> unloadedPaths;
    };

    /** A cabinet (1 or 2) that a state sent to its first factory IR because its user IR did
        not load, with the file it named (empty when it named none). */
    struct UnloadedUserIr
    {
        int cabinet = 1;
        juce::String path;
    };

    /** The user IR element as read from a document. */
    struct UserIRState
    {
        bool found = false;
        juce::StringArray paths;
        bool cab1UseUser = false;
        bool cab2UseUser = false;
        int cab1UserIndex = 0;
        int cab2UserIndex = 0;
        juce::String cab1UserPath;
        juce::String cab2UserPath;
    };

    /** What a state block restores, read and checked but not yet applied. */
    struct RestoredState
    {
        juce::ValueTree tree;                   // replaces the parameter tree
        UserIrFileLoader::Result userIrs;       // the new user IR bank
        std::array<int, 2> cabUserPositions {}; // bank position each cabinet plays, 0 = its factory IR
        std::vector<UnloadedUserIr> unloadedUserIrs;
        std::optional<bool> tunerFastMode;
        PresetDocument::Contents document;
    };

    /** Reads a host chunk or preset file; nothing when it is foreign or damaged. Loads the user
        IR files it names, and points a cabinet whose file did not load at the first factory IR
        (listed in unloadedUserIrs). */
    static std::optional<RestoredState> readState (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes);

    /** Removes what a state never carries: the editor-only properties, the developer reverb
        parameters, and the session values (preset document, tuner fast mode) that must neither
        be saved twice nor count as a preset change. */
    static void stripTransientState (juce::ValueTree& state);

    /** Replaces any user IR element of root (either tag) by a new one, appended last. */
    static void writeUserIRState (juce::XmlElement& root,
                                  const juce::String& tag,
                                  const juce::StringArray& bankPaths,
                                  bool cab1UseUser,
                                  int cab1UserIndex,
                                  bool cab2UseUser,
                                  int cab2UserIndex);

    /** Reads the first child whose tag is one of acceptedTags (ignoring case). */
    static UserIRState readUserIRState (const juce::XmlElement& root, const juce::StringArray& acceptedTags);

    /** The 1-based bank position that cabinet (1 or 2) of a read element plays among the loaded
        paths: its stored path, else (no stored path) its stored index when the bank holds it;
        0 when the cabinet plays its factory IR or its user IR did not load. */
    static int resolveUserIrPosition (const UserIRState& state, int cabinet, const juce::StringArray& loadedPaths);

    /** The user IR file that cabinet (1 or 2) of a read element names: its stored path, else
        the listed path at its stored index; empty when it names none. */
    static juce::String wantedUserIrPath (const UserIRState& state, int cabinet);

    /** The preset document child of root, or "Factory/Default", no snapshot, not valid. */
    static PresetDocument::Contents readPresetDocument (const juce::XmlElement& root);

    /** Appends the preset document element with its three values. */
    static void writePresetDocument (juce::XmlElement& root, const PresetDocument::Contents& document);

    /** Deletes every child element whose tag equals tag, ignoring case. */
    static void removeChildrenTagged (juce::XmlElement& root, const juce::String& tag);

    /** 1-based position of path among paths (compared as the files they lead to), 0 when absent or blank. */
    static int indexOfUserIRPath (const juce::StringArray& paths, const juce::String& path);

    /** Sets the PARAM of id in state to the parameter's legal value nearest 1. */
    static void setParameterInState (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& state, const juce::String& id);

    /** The parameter tree that a document restores, built anew: one PARAM holding only "id"
        and "value" for each parameter, sorted by id as the framework keeps them, and nothing
        else (unknown attributes and elements are dropped), so that the tree replacement and
        every later save never depend on what else the document held. The value is the one the
        last PARAM of that id holds, clamped to the parameter's range; the current value when it
        cannot be read, when no PARAM names the parameter, and for developer parameters; the
        default when the PARAM has no value (older builds saved a parameter at its default so). */
    static juce::ValueTree toParameterTree (juce::AudioProcessorValueTreeState& parameters, const juce::XmlElement& root);

    /** After a tree replacement: sets every parameter whose normalised value is not the one its
        tree value gives. The replacement skips a parameter whose value already means the state's
        (a switch at 0.52 is on, as the state's 1 is), which would go on reading 0.52. */
    static void settleParametersOnTree (juce::AudioProcessorValueTreeState& parameters);

    /** The parameter tree stripped for saving, with the user IR element; null when the tree is not valid. */
    static std::unique_ptr<juce::XmlElement> createStrippedStateXml (juce::AudioProcessorValueTreeState& parameters,
                                                                     const juce::StringArray& bankPaths,
                                                                     CabUserIrSelection selection);

    /** The default preset: every parameter at its default value, in the parameter tree's order,
        without a user IR element or a preset document. */
    static std::unique_ptr<juce::XmlElement> createDefaultStateXml (juce::AudioProcessorValueTreeState& parameters);

    /** The document of a block, when it keeps the size limit, is read (GuardedXml), and its root
        is a rootTag element; else a null root, saying whether a document type declaration refused it. */
    static GuardedXml::Parsed parseStateBlock (const void* data, int sizeInBytes, const juce::String& rootTag);

    /** The number a PARAM "value" text holds, when it is one finite decimal number (blanks
        around it allowed). */
    static std::optional<double> parseFiniteDecimal (const juce::String& text);

    static juce::MemoryBlock toStateBlock (const juce::XmlElement& root);

    /** The comparison text of the preset document: the XML with the framework's default format. */
    static juce::String toSnapshotText (const juce::XmlElement& root);
};
