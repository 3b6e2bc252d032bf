#include "editor/OverlayClickCatcher.h"

GaldrenAudioProcessorEditor::OverlayClickCatcher::OverlayClickCatcher (std::function<void()> callback)
    : onClick (std::move (callback))
{
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

GaldrenAudioProcessorEditor::OverlayClickCatcher::~OverlayClickCatcher() = default;

void GaldrenAudioProcessorEditor::OverlayClickCatcher::mouseDown (const juce::MouseEvent&)
{
    // The callback usually deletes this catcher, its own storage included: run a copy.
    if (auto callback = onClick)
        callback();
}
