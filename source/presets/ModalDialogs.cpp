/*
 * Each launcher builds a dialog, gives it to the owner on a new overlay, then installs the
 * caller's callbacks wrapped by thenRemove, so an answer runs the callback and then posts the
 * overlay's removal. The callbacks are set after open because the wrapper needs the overlay; a
 * reference taken before the move keeps reaching the dialog, which the overlay now owns.
 */
#include "presets/ModalDialogs.h"

#include "presets/HuxConfirm.h"
#include "presets/HuxNamePrompt.h"
#include "presets/HuxOK.h"

namespace huxDSP::presets
{
namespace
{
/** The caller's callback, followed by the overlay's removal after the current event. */
template <typename... Args>
std::function<void (Args...)> thenRemove (ModalDialogOwner& owner, ModalOverlay& overlay, std::function<void (Args...)> callback)
{
    // The owner is captured by reference and is touched only when the overlay's SafePointer is
    // still live.
    return [&owner, weakOverlay = juce::Component::SafePointer<ModalOverlay> (&overlay), callback = std::move (callback)] (Args... args) {
        if (callback)
            callback (args...);

        // The callback may have deleted the owner, and its overlays with it.
        if (auto* live = weakOverlay.getComponent())
            owner.removeLater (*live);
    };
}
} // namespace

void showNamePrompt (ModalDialogOwner& owner,
                     const juce::String& title,
                     const juce::String& message,
                     const juce::String& defaultText,
                     std::function<void (const juce::String&)> onConfirm,
                     std::function<void()> onCancel,
                     HuxNamePrompt::Adviser adviser)
{
    auto dialog = std::make_unique<HuxNamePrompt> (title, message, defaultText);
    auto& prompt = *dialog;
    prompt.setAdviser (std::move (adviser));
    // The prompt itself is the focus target; showConfirm and showOk pass null and let the overlay
    // choose.
    auto& overlay = owner.open (std::move (dialog), &prompt);
    prompt.onConfirm = thenRemove (owner, overlay, std::move (onConfirm));
    prompt.onCancel = thenRemove (owner, overlay, std::move (onCancel));
}

void showConfirm (ModalDialogOwner& owner,
                  const juce::String& title,
                  const juce::String& message,
                  std::function<void()> onConfirm,
                  std::function<void()> onCancel)
{
    auto dialog = std::make_unique<HuxConfirm> (title, message);
    auto& confirm = *dialog;
    auto& overlay = owner.open (std::move (dialog), nullptr);
    confirm.onConfirm = thenRemove (owner, overlay, std::move (onConfirm));
    confirm.onCancel = thenRemove (owner, overlay, std::move (onCancel));
}

void showOk (ModalDialogOwner& owner,
             const juce::String& title,
             const juce::String& message,
             std::function<void()> onOk)
{
    auto dialog = std::make_unique<HuxOK> (title, message);
    auto& ok = *dialog;
    auto& overlay = owner.open (std::move (dialog), nullptr);
    // A notice has one answer, so only onOk is wrapped.
    ok.onOk = thenRemove (owner, overlay, std::move (onOk));
}
} // namespace huxDSP::presets
