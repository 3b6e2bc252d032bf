/*
 * Holds each open overlay as an owned pointer, newest last, and adds it to the host on open;
 * removal goes through a posted message, so it happens after the current event.
 */
#include "presets/ModalDialogOwner.h"

#include <algorithm>

namespace huxDSP::presets
{
ModalDialogOwner::ModalDialogOwner (juce::Component& hostComponent)
    : host (hostComponent)
{
}

ModalDialogOwner::~ModalDialogOwner() = default;

ModalOverlay& ModalDialogOwner::open (std::unique_ptr<HuxDialogBase> dialog, juce::Component* focusTarget)
{
    // The new unique_ptr is emplaced first, so the overlay's own address stays fixed even when the
    // vector reallocates.
    auto& overlay = *overlays.emplace_back (std::make_unique<ModalOverlay>());
    overlay.setDialog (std::move (dialog), host, focusTarget);
    host.addAndMakeVisible (overlay);
    return overlay;
}

void ModalDialogOwner::removeLater (ModalOverlay& overlay)
{
    juce::MessageManager::callAsync ([this, weakOverlay = juce::Component::SafePointer<ModalOverlay> (&overlay)] {
        // Overlays die with their owner, so a live overlay means a live owner.
        if (auto* live = weakOverlay.getComponent())
            remove (*live);
    });
}

void ModalDialogOwner::remove (ModalOverlay& overlay)
{
    overlay.dismiss();

    const auto found = std::find_if (overlays.begin(), overlays.end(), [&overlay] (const auto& owned) { return owned.get() == &overlay; });
    if (found == overlays.end())
        return;

    // Moving the pointer out before erase lets the vector settle first; the overlay is deleted
    // when removed leaves scope.
    const auto removed = std::move (*found);
    overlays.erase (found);
}

HuxDialogBase* ModalDialogOwner::getFrontDialog() const noexcept
{
    return overlays.empty() ? nullptr : overlays.back()->getDialog();
}
} // namespace huxDSP::presets
