/*
 * Draws a lamp picture only while a watched button is toggled on, repaints whenever that button
 * reports a state change, and passes clicks on the lamp to the button.
 */
#include "editor/views/pedals/LedImage.h"

PedalsView::LedImage::LedImage (juce::Button& watchedButton, juce::Image lampImage)
    : watched (watchedButton), image (std::move (lampImage))
{
    watched.addListener (this);
    // The lamp takes clicks itself and its children get none, so every press reaches mouseDown and
    // is forwarded.
    setInterceptsMouseClicks (true, false);
}

PedalsView::LedImage::~LedImage()
{
    watched.removeListener (this);
}

void PedalsView::LedImage::paint (juce::Graphics& g)
{
    if (! watched.getToggleState() || ! image.isValid())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void PedalsView::LedImage::mouseDown (const juce::MouseEvent&)
{
    watched.triggerClick();
}

void PedalsView::LedImage::buttonClicked (juce::Button*)
{
}

void PedalsView::LedImage::buttonStateChanged (juce::Button* button)
{
    if (button == &watched)
        repaint();
}
