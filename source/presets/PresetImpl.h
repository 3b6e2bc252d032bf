#pragma once

#include "editor/GaldrenAudioProcessorEditor.h"
#include "presets/PresetProvider.h"
#include "processor/PluginStateFormat.h"

#include <array>
#include <functional>
#include <optional>

class GaldrenAudioProcessor;

/** The editor's preset store: preset ids map to "<root>/<Folder>/<Name>.hux" (a bare name to
    "<root>/User/<Name>.hux"), where root is the per-user preset folder. A preset file holds the
    processor's state; around its restore the store keeps the editor's tab and shortcut
    setting, switches on the cab EQ of older presets that change it without saying whether it
    is bypassed, re-selects both cabs and marks the preset clean under its id.

    Ids come from outside (a host project names the current preset), so an id that does not
    name a file inside the root gets an invalid File, and loading, saving and deleting it fail.
    An id that names a preset file as spelled finds it, so that a file whose name the reading
    would change (blanks at its ends, "\" or ":" in it) loads as listed.
    Preset files are read without blocking and at most 1 MiB; a save never leaves a half-written
    file. Message thread.
*/
class GaldrenAudioProcessorEditor::PresetImpl : public huxDSP::presets::Provider
{
public:
    /** afterLoad runs at the end of every load that restored a state; it may be empty. */
    PresetImpl (GaldrenAudioProcessorEditor& editor, GaldrenAudioProcessor& processor, std::function<void()> afterLoad = {});
    ~PresetImpl() override;

    juce::File getPresetRootFolder() override;
    juce::File getFileForPreset (const juce::String& id) override;
    juce::Result loadPreset (const juce::String& id) override;
    AtomicFileWriter::Result savePreset (const juce::String& id, bool overwrite) override;
    bool deletePreset (const juce::String& id) override;
    bool isFactoryPreset (const juce::String& id) override;

private:
    struct PreRead;

    /** "uiLastTab" and "uiShortcutsEnabled" as they were, when present. */
    using EditorProperties = std::array<std::optional<juce::var>, 2>;

    /** The id trimmed, with "\" read as "/". */
    static juce::String normaliseId (const juce::String& id);

    /** root/path.hux when path names a file below the root ("..", "." and empty names refused,
        and ":" unless allowed); else an invalid File. */
    juce::File fileBelowRoot (const juce::String& path, bool allowColons);

    /** The user IR each cab plays in the cab view (0 = its factory IR; none without a cab
        view), and the user IR file a cab asks for that did not load. */
    PluginStateFormat::CabUserIrSelection readCabSelection() const;

    void restoreEditorProperties (const EditorProperties& before);
    void switchOnEqOfOlderPreset (const PreRead&);
    /** Points both cabs of the cab view (when there is one) at what the preset selected; a
        user IR that did not load gives its cab factory IR 1 and a notice. */
    void reselectCabs (const PreRead&);

    GaldrenAudioProcessorEditor& editor;
    GaldrenAudioProcessor& processor;
    std::function<void()> afterLoad;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetImpl)
};
