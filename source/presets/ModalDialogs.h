#pragma once

#include "presets/HuxNamePrompt.h"
#include "presets/ModalDialogOwner.h"

#include <functional>

/** The in-window modal dialogs of the preset system, each a 640 x 224 card on a dimming overlay
    over the owner's host. Each launcher returns at once. The first answer the user gives runs
    the matching callback (an empty one is skipped); the dialog then goes away after the
    current event, and later clicks or keys on it do nothing. A callback may open the next
    dialog: it shows above the answered one, which goes a moment later. Deleting the owner
    deletes the open dialogs without any callback. Message thread.
*/
namespace huxDSP::presets
{
/** "CONFIRM" and "CANCEL" under a text field that holds defaultText, fully selected. onConfirm
    gets the text trimmed of blanks at both ends, also when that is empty, unless the adviser
    (when set) refuses it. While the adviser has a remark on the text, the prompt shows it in
    place of its message; a refused text leaves the prompt open, the text and the keyboard in
    its field. */
void showNamePrompt (ModalDialogOwner& owner,
                     const juce::String& title,
                     const juce::String& message,
                     const juce::String& defaultText,
                     std::function<void (const juce::String&)> onConfirm,
                     std::function<void()> onCancel,
                     HuxNamePrompt::Adviser adviser = {});

/** "OK" and "CANCEL". */
void showConfirm (ModalDialogOwner& owner,
                  const juce::String& title,
                  const juce::String& message,
                  std::function<void()> onConfirm,
                  std::function<void()> onCancel);

/** "OK" alone. */
void showOk (ModalDialogOwner& owner,
             const juce::String& title,
             const juce::String& message,
             std::function<void()> onOk);
} // namespace huxDSP::presets
