/*
 * Sends every click to a hidden toggle that the attachment keeps in step with the parameter, and
 * repaints on each button state change so paint picks the subclass's picture for the current
 * state.
 */
#include "editor/views/sfx/ParameterImageButton.h"

#include "editor/views/ParameterAttachments.h"

ParameterImageButton::ParameterImageButton (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    toggle.setClickingTogglesState (true);
    toggle.addListener (this);
    attachment = makeButtonAttachment (state, parameterId, toggle);
    repaint();
    setInterceptsMouseClicks (true, false);
}

ParameterImageButton::~ParameterImageButton()
{
    toggle.removeListener (this);
}

void ParameterImageButton::paint (juce::Graphics& g)
{
    const auto picture = pictureFor (toggle.getToggleState());
    if (! picture.isValid())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (picture, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

void ParameterImageButton::mouseDown (const juce::MouseEvent&)
{
    // A disabled control or a disabled toggle ignores presses, so an owner can lock the switch
    // through getToggle without touching the parameter.
    if (isEnabled() && toggle.isEnabled())
        toggle.triggerClick();
}

void ParameterImageButton::buttonClicked (juce::Button*)
{
}

void ParameterImageButton::buttonStateChanged (juce::Button*)
{
    repaint();
}
