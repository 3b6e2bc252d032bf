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
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ModalOverlay::~ModalOverlay()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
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
    toFront (false);
    focusDialog();
}

void ModalOverlay::globalFocusChanged (juce::Component* focusedComponent)
{
    // The focus can only be taken while the window has it. When the window gets it back (after
    // the file chooser, or another program, had it as the dialog opened), it returns to the
    // component that had it before, underneath: the front dialog takes it from there, into the
    // control of its own that had it last.
    auto* host = getParentComponent();
    if (focusedComponent == nullptr || host == nullptr)
        return;

    if (isParentOf (focusedComponent))
    {
        lastFocusedInside = focusedComponent;
        return;
    }

    if (! (focusedComponent == host || host->isParentOf (focusedComponent)) || ! isFrontOverlay())
        return;

    if (auto* last = lastFocusedInside.getComponent(); last != nullptr && last->isShowing())
        last->grabKeyboardFocus();
    else
        focusDialog();
}

bool ModalOverlay::isFrontOverlay()
{
    const auto& siblings = getParentComponent()->getChildren();
    for (auto i = siblings.indexOf (this) + 1; i < siblings.size(); ++i)
        if (dynamic_cast<ModalOverlay*> (siblings[i]) != nullptr)
            return false;

    return true;
}

void ModalOverlay::focusDialog()
{
    // Without a target, the overlay hands the focus to the first of its components that wants it.
    auto* target = focusTarget != nullptr ? focusTarget.getComponent() : this;
    if (target->isShowing())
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
