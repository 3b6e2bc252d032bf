/*
 * A one-button notice: the OK button, Return and plain Escape each pass onOk to the base class's
 * answer, and the button sits centred under the painted message.
 */
#include "presets/HuxOK.h"

namespace huxDSP::presets
{
HuxOK::HuxOK (const juce::String& title, const juce::String& messageText)
    : HuxDialogBase (title), message (messageText)
{
    okButton.onClick = [this] { answer (onOk); };
    addAndMakeVisible (okButton);
    setSize (defaultWidth, defaultHeight);
}

void HuxOK::paintOverChildren (juce::Graphics& g)
{
    paintMessage (g, message);
}

bool HuxOK::keyPressed (const juce::KeyPress& key)
{
    // Unused keys return false, so JUCE passes them on to the parent component.
    if (! isReturnKey (key) && ! isPlainEscapeKey (key))
        return false;

    answer (onOk);
    return true;
}

void HuxOK::resized()
{
    HuxDialogBase::resized();
    okButton.setBounds ((getWidth() - buttonWidth) / 2, buttonTop(), buttonWidth, buttonHeight);
}
} // namespace huxDSP::presets
