#include "StandaloneAlert.h"

namespace juce::galdren_standalone
{
StandaloneAlert::~StandaloneAlert()
{
    window.reset();
}

void StandaloneAlert::show (const String& title, const String& message)
{
    window = std::make_unique<AlertWindow> (title, message, MessageBoxIconType::WarningIcon);
    window->addButton ("OK", 1, KeyPress (KeyPress::returnKey), KeyPress (KeyPress::escapeKey));

    auto* shown = window.get();
    window->enterModalState (true, ModalCallbackFunction::create ([this, weak = std::weak_ptr<bool> (alive), shown] (int) {
                                 if (! weak.expired() && window.get() == shown)
                                     window.reset();
                             }),
                             false);
}
} // namespace juce::galdren_standalone
