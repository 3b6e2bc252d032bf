#pragma once

#include "editor/GaldrenAudioProcessorEditor.h"

#include <functional>

/** Lies over the whole editor just under an overlay (the tuner, the info card): a press beside
    the overlay lands here, runs the callback (which closes the overlay) and reaches no control
    below. It paints nothing and never takes the keyboard focus. Message thread. */
class GaldrenAudioProcessorEditor::OverlayClickCatcher : public juce::Component
{
public:
    explicit OverlayClickCatcher (std::function<void()> onClick);
    ~OverlayClickCatcher() override;

    void mouseDown (const juce::MouseEvent&) override;

private:
    std::function<void()> onClick;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayClickCatcher)
};
