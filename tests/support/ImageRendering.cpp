/*
 * Renders into an offscreen ARGB image: renderComponent sizes the image to the component and
 * paints it and its children through renderPainting.
 */
#include "support/ImageRendering.h"

juce::Image renderPainting (int width, int height, const std::function<void (juce::Graphics&)>& paint, juce::Colour backdrop)
{
    // A zero size still gives a 1 x 1 image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    g.fillAll (backdrop.withAlpha (1.0f));
    paint (g);
    return image;
}

juce::Image renderComponent (juce::Component& component, juce::Colour backdrop)
{
    return renderPainting (
        component.getWidth(),
        component.getHeight(),
        [&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); },
        backdrop);
}
