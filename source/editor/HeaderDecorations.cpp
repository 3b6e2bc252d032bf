/*
 * Paints the header's decorations from one Description, fetched once per paint through the
 * callback, so every part of a frame comes from the same snapshot. The parts go in a fixed order,
 * each drawn over the earlier ones: the preset bar highlight, the white tab dot, the logo with its
 * shade, and the tuner icon last. The component ignores mouse clicks on itself and its children,
 * so presses reach the controls beneath it.
 */
#include "editor/HeaderDecorations.h"

#include "ui/lookandfeel/Palette.h"

HeaderDecorations::HeaderDecorations (juce::Image logo, juce::Image tunerIcon, std::function<Description()> describeWhatToDraw)
    : logoImage (std::move (logo)),
      tunerIconImage (std::move (tunerIcon)),
      describe (std::move (describeWhatToDraw))
{
    setInterceptsMouseClicks (false, false);
}

HeaderDecorations::~HeaderDecorations() = default;

void HeaderDecorations::paint (juce::Graphics& g)
{
    const auto description = describe();
    paintPresetBarHighlight (g, description);
    g.setColour (juce::Colours::white);
    g.fillEllipse (description.tabDot);
    paintLogo (g, description);
    paintTunerIcon (g, description);
}

void HeaderDecorations::paintPresetBarHighlight (juce::Graphics& g, const Description& description) const
{
    // Zero or negative opacity skips the fill entirely, so a finished fade costs nothing.
    if (description.presetBarHighlight <= 0.0f)
        return;
    g.setColour (Palette::flashFill.withAlpha (description.presetBarHighlight));
    g.fillRoundedRectangle (description.presetBar.toFloat(), 12.0f);
}

void HeaderDecorations::paintLogo (juce::Graphics& g, const Description& description) const
{
    if (logoImage.isValid())
    {
        // The saved state restores the clip and resampling quality once the logo is drawn.
        juce::Graphics::ScopedSaveState saved (g);
        // Clipping to the logo rectangle keeps the resampled image from spilling past it.
        g.reduceClipRegion (description.logo);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (logoImage, description.logo.toFloat());
    }

    // The shade is drawn even when the logo image is null, over the same rectangle.
    if (description.logoShade > 0.0f)
    {
        g.setColour (Palette::darkShade.withAlpha (description.logoShade));
        g.fillRect (description.logo);
    }
}

void HeaderDecorations::paintTunerIcon (juce::Graphics& g, const Description& description) const
{
    // Either a null image or an empty rectangle skips the icon.
    if (! tunerIconImage.isValid() || description.tunerIcon.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (tunerIconImage, description.tunerIcon);
}
