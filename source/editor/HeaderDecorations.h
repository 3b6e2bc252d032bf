#pragma once

#include "editor/GaldrenAudioProcessorEditor.h"

/** What the editor paints over its header's controls: the preset bar's fading click highlight,
    the dot above the active tab, the logo with its hover shade and the TUNER icon. It lies
    above those controls and under every overlay (the tuner, the info card, the 7170 developer
    card and the dialogs), which so cover and dim it like the rest of the window. It takes no
    clicks. Message thread. */
class GaldrenAudioProcessorEditor::HeaderDecorations : public juce::Component
{
public:
    explicit HeaderDecorations (GaldrenAudioProcessorEditor& editor);
    ~HeaderDecorations() override;

    void paint (juce::Graphics&) override;

private:
    void paintBarHighlight (juce::Graphics&);
    void paintSelectedTabDot (juce::Graphics&) const;
    void paintLogo (juce::Graphics&) const;
    void paintTunerIcon (juce::Graphics&) const;

    GaldrenAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderDecorations)
};
