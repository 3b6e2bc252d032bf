/*
 * A two-button confirmation on the dialog card; clicks, Return and Escape all go through answer,
 * so only the first of them runs its callback.
 */
#include "presets/HuxConfirm.h"

namespace huxDSP::presets
{
HuxConfirm::HuxConfirm (const juce::String& title, const juce::String& messageText)
    : HuxDialogBase (title), message (messageText)
{
    okButton.onClick = [this] { answer (onConfirm); };
    cancelButton.onClick = [this] { answer (onCancel); };
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    setSize (defaultWidth, defaultHeight);
}

void HuxConfirm::paintOverChildren (juce::Graphics& g)
{
    paintMessage (g, message);
}

bool HuxConfirm::keyPressed (const juce::KeyPress& key)
{
    // Keys that answer nothing return false, so they go on to the parent components.
    if (isPlainEscapeKey (key))
        answer (onCancel);
    else if (isReturnKey (key))
        answer (onConfirm);
    else
        return false;
    return true;
}

void HuxConfirm::resized()
{
    HuxDialogBase::resized();
    // The pair spans 276 px (a 148 offset plus a 128 button) and is centred: at 640 wide it starts
    // at 182.
    const auto x = firstOfTwoButtonsX();
    okButton.setBounds (x, buttonTop(), buttonWidth, buttonHeight);
    cancelButton.setBounds (x + secondButtonOffset, buttonTop(), buttonWidth, buttonHeight);
}
} // namespace huxDSP::presets
