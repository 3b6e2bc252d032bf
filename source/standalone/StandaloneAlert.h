#pragma once

#include "presets/ModalDialogOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace juce::galdren_standalone
{
/** Tells the player things, and asks, in the program's own dialogs (a card over the dimmed
    window): a notice with "OK", or a question with "OK" and "CANCEL". They lie over the content
    of the window that holds the anchor (else over the anchor's top-level component). A newer
    dialog replaces the one still showing; the owner's end closes it. Message thread. */
class StandaloneAlert
{
public:
    explicit StandaloneAlert (Component& anchor);
    ~StandaloneAlert();

    void show (const String& title, const String& message);

    /** OK runs `onConfirm`; CANCEL only closes the dialog. */
    void ask (const String& title, const String& message, std::function<void()> onConfirm);

    /** The dialog on screen, or null. */
    huxDSP::presets::HuxDialogBase* getDialog() const noexcept;

private:
    /** A fresh owner over the current host: the dialog still showing goes with the old one. */
    huxDSP::presets::ModalDialogOwner& replaceDialogs();

    Component& anchor;
    std::unique_ptr<huxDSP::presets::ModalDialogOwner> dialogs;

    JUCE_DECLARE_NON_COPYABLE (StandaloneAlert)
};
} // namespace juce::galdren_standalone
