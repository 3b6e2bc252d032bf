#include "presets/ModalOverlay.h"

#include "presets/DialogColours.h"

namespace huxDSP::presets
{
ModalOverlay::ModalOverlay()
{
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
    setMouseClickGrabsKeyboardFocus (false);
    // Tab moves the focus among the dialog's own controls, never to the host's underneath.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

void ModalOverlay::setDialog (std::unique_ptr<HuxDialogBase> newDialog, const juce::Component& host, juce::Component* newFocusTarget)
{
    dialog = std::move (newDialog);
    if (dialog != nullptr)
        addAndMakeVisible (*dialog);

    setBounds (host.getLocalBounds());
    resized(); // the size may not have changed
    focusTarget = newFocusTarget;
    repaint();
}

void ModalOverlay::dismiss()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    parent->setMouseCursor (juce::MouseCursor::NormalCursor);
    parent->removeChildComponent (this);
    juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
}

void ModalOverlay::parentHierarchyChanged()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    setBounds (parent->getLocalBounds());
    toFront (true);
    if (auto* target = focusTarget.getComponent(); target != nullptr && target->isShowing())
        target->grabKeyboardFocus();
}

void ModalOverlay::paint (juce::Graphics& g)
{
    g.fillAll (DialogColours::dim);
}

void ModalOverlay::resized()
{
    if (dialog == nullptr)
        return;

    auto width = dialog->getWidth();
    auto height = dialog->getHeight();
    if (width <= 0 || height <= 0)
    {
        width = 640;
        height = 384;
    }
    dialog->setBounds (getWidth() / 2 - width / 2, getHeight() / 2 - height / 2, width, height);
}

bool ModalOverlay::keyPressed (const juce::KeyPress&)
{
    // Keys the dialog leaves unused stop here: behind a modal dialog no shortcut may act.
    return true;
}
} // namespace huxDSP::presets
