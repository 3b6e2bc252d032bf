/*
 * Shows the program's OK and OK/CANCEL dialogs, each through a ModalDialogOwner built fresh for it
 * by replaceDialogs. getDialog reads the front dialog of whichever owner is current.
 */
#include "StandaloneAlert.h"

#include "presets/ModalDialogs.h"

namespace juce::galdren_standalone
{
StandaloneAlert::StandaloneAlert (Component& anchorComponent)
    : anchor (anchorComponent)
{
}

StandaloneAlert::~StandaloneAlert() = default;

void StandaloneAlert::show (const String& title, const String& message)
{
    huxDSP::presets::showOk (replaceDialogs(), title, message, {});
}

void StandaloneAlert::ask (const String& title, const String& message, std::function<void()> onConfirm)
{
    huxDSP::presets::showConfirm (replaceDialogs(), title, message, std::move (onConfirm), {});
}

huxDSP::presets::HuxDialogBase* StandaloneAlert::getDialog() const noexcept
{
    return dialogs != nullptr ? dialogs->getFrontDialog() : nullptr;
}

huxDSP::presets::ModalDialogOwner& StandaloneAlert::replaceDialogs()
{
    // The host is the content of a ResizableWindow when it has one, else the top-level component
    // itself. The old owner is destroyed before the new one is made.
    auto* host = anchor.getTopLevelComponent();
    if (auto* window = dynamic_cast<ResizableWindow*> (host); window != nullptr && window->getContentComponent() != nullptr)
        host = window->getContentComponent();

    dialogs.reset();
    dialogs = std::make_unique<huxDSP::presets::ModalDialogOwner> (*host);
    return *dialogs;
}
} // namespace juce::galdren_standalone
