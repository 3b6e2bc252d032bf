#pragma once

#include "presets/ModalOverlay.h"

#include <vector>

namespace huxDSP::presets
{
/** Owns the modal dialogs that one part of the program (the preset controller) opens over its
    host component, and deletes those still open with itself, without running any of their
    callbacks. A removal still pending then finds nothing to do.

    The host must outlive the owner; make the owner a member of the host or of one of its
    members. Message thread.
*/
class ModalDialogOwner
{
public:
    explicit ModalDialogOwner (juce::Component& host);
    ~ModalDialogOwner();

    /** Puts the dialog on a new overlay in front of the host's other children and gives
        focusTarget (or else the first component in the dialog that wants it) the keyboard focus. */
    ModalOverlay& open (std::unique_ptr<HuxDialogBase> dialog, juce::Component* focusTarget);

    /** Takes the overlay off the host and deletes it after the current event, unless it is gone
        by then. */
    void removeLater (ModalOverlay&);

    /** The dialog opened last among those still here (answered ones stay until their removal);
        null when there is none. */
    HuxDialogBase* getFrontDialog() const noexcept;
    int getNumOpen() const noexcept { return (int) overlays.size(); }

private:
    void remove (ModalOverlay&);

    juce::Component& host;
    std::vector<std::unique_ptr<ModalOverlay>> overlays;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalDialogOwner)
};
} // namespace huxDSP::presets
