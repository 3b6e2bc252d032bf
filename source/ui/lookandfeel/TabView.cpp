/*
 * Decodes an optional background picture once through JUCE's image cache and paints it stretched
 * over the component, or fills black when there is none.
 */
#include "ui/lookandfeel/TabView.h"

TabView::TabView (const void* imageData, int imageDataSize)
{
    // Data that does not decode leaves the image invalid, so paint falls back to black.
    if (imageData != nullptr && imageDataSize > 0)
        background = juce::ImageCache::getFromMemory (imageData, imageDataSize);
}

TabView::~TabView() = default;

void TabView::paint (juce::Graphics& g)
{
    if (! background.isValid())
    {
        g.fillAll (juce::Colours::black);
        return;
    }

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
