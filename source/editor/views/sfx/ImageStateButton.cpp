/*
 * Gives ParameterImageButton one of two stored pictures, chosen by the toggle's state; the base
 * class does the binding, the clicks and the painting.
 */
#include "editor/views/sfx/ImageStateButton.h"

SFXView::ImageStateButton::ImageStateButton (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::Image off, juce::Image on)
    : ParameterImageButton (state, parameterId), offImage (std::move (off)), onImage (std::move (on))
{
}

SFXView::ImageStateButton::~ImageStateButton() = default;

juce::Image SFXView::ImageStateButton::pictureFor (bool toggleOn) const
{
    return toggleOn ? onImage : offImage;
}
