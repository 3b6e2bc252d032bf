#pragma once

#include "presets/HuxDialogBase.h"

#include <memory>

namespace huxDSP::presets
{
/** Lies over its whole host while a dialog is open: dims it to half, catches every click
    beside the dialog (without moving the keyboard focus) and every key the dialog does not use,
    so nothing underneath reacts while the dialog waits for its answer. It owns the dialog and
    keeps it centred. The front dialog keeps the keyboard: focus that lands underneath it (the
    window getting the focus back) goes to the dialog. A ModalDialogOwner owns the overlay.
    Message thread.
*/
class ModalOverlay : public juce::Component,
                     private juce::FocusChangeListener
{
public:
    ModalOverlay();
    ~ModalOverlay() override;

    /** Replaces the dialog (deleting the old one), takes the host's size and remembers the
        component to give the keyboard focus once the overlay is on its host (may be null: then
        the first child that wants the focus gets it). */
    void setDialog (std::unique_ptr<HuxDialogBase> dialog, const juce::Component& host, juce::Component* focusTarget);

    HuxDialogBase* getDialog() const noexcept { return dialog.get(); }

    /** Takes the overlay off its host and puts the host's normal mouse cursor back. */
    void dismiss();

    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void focusDialog();
    bool isFrontOverlay();

    std::unique_ptr<HuxDialogBase> dialog;
    juce::Component::SafePointer<juce::Component> focusTarget, lastFocusedInside;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalOverlay)
};
} // namespace huxDSP::presets
