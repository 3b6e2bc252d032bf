/*
 * Paints shadowed panels. drawShadowedPanel clips to the rounded body and composites two drop
 * shadows through drawCachedDropShadow. It then fills the body gradient, a highlight band at the
 * top, a shade band at the bottom and the outline. Each shadow image comes from ShadowImageCache,
 * keyed by the grown content size, so a blur is rendered once per size, corner radius, blur radius
 * and colour; fillVerticalGradient paints the two bands.
 */
#include "ui/lookandfeel/ShadowedPanel.h"

#include "ui/lookandfeel/ShadowImageCache.h"

namespace
{
/** A vertical gradient over a plain rectangle; nothing for an empty one. */
void fillVerticalGradient (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom)
{
    if (area.isEmpty())
        return;

    const auto cx = area.getCentreX();
    g.setGradientFill (juce::ColourGradient (top, cx, area.getY(), bottom, cx, area.getBottom(), false));
    g.fillRect (area);
}
} // namespace

void drawShadowedPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style)
{
    juce::Path body;
    body.addRoundedRectangle (bounds, style.cornerRadius);

    // Restoring the state on return puts back the clip and brush, including after the early return
    // for empty bounds.
    const juce::Graphics::ScopedSaveState savedState (g);
    g.reduceClipRegion (body);

    // The shadows are masks filled with the current brush: black, whatever the caller left set.
    g.setColour (juce::Colours::black);
    // Both shadows are drawn under the body's clip and before the body fill, so they only show
    // where the panel is and the body is painted over them.
    drawCachedDropShadow (g, bounds, style.cornerRadius, style.shadowA);
    drawCachedDropShadow (g, bounds, style.cornerRadius, style.shadowB);

    if (bounds.isEmpty())
        return;

    g.setGradientFill (juce::ColourGradient (style.gradientTop, bounds.getX(), bounds.getY(), style.gradientBottom, bounds.getX(), bounds.getBottom(), false));
    g.fillRoundedRectangle (bounds, style.cornerRadius);

    const auto h = bounds.getHeight();
    // With bounds 100 high, inner is 97 high, the top band is min(97, 46) = 46 from inner's top,
    // and the bottom band is min(97, 52) = 52 ending at inner's bottom.
    const auto inner = bounds.reduced (1.5f); // sizes stop at 0
    const auto topBand = inner.withHeight (juce::jmin (inner.getHeight(), 0.46f * h));
    const auto bottomBandHeight = juce::jmin (inner.getHeight(), 0.52f * h);
    const auto bottomBand = inner.withTrimmedTop (inner.getHeight() - bottomBandHeight);
    fillVerticalGradient (g, topBand, style.highlight, style.highlight.withAlpha (0.0f));
    fillVerticalGradient (g, bottomBand, style.shade.withAlpha (0.0f), style.shade);

    // Half a pixel in from each edge and one pixel smaller, never below zero, so the stroke stays
    // centred inside the bounds.
    const auto outline = juce::Rectangle<float> (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, h - 1.0f));
    g.setColour (style.outline);
    g.drawRoundedRectangle (outline, style.cornerRadius, style.outlineWidth);
}

void drawCachedDropShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius, const PanelShadow& shadow)
{
    if (shadow.colour.getAlpha() == 0)
        return;

    // The content size grows by spread on both sides, is rounded, and is at least 1 as the cache
    // requires: width 50 with spread 3 gives 56, and with spread -30 it gives 1.
    const auto grown = [&shadow] (float size) { return juce::jmax (1, juce::roundToInt (juce::jmax (0.0f, size + 2.0f * shadow.spread))); };
    const auto image = ShadowImageCache::getImage (grown (bounds.getWidth()), grown (bounds.getHeight()), cornerRadius, shadow.colour, shadow.radius);

    const auto padding = ShadowImageCache::paddingFor (shadow.radius);
    // The image's content starts spread before the bounds, with the padding margin around it, so
    // the image is placed padding further up and left; offsetY only moves it down.
    const auto x = juce::roundToInt (bounds.getX() - shadow.spread) - padding;
    const auto y = juce::roundToInt (bounds.getY() - shadow.spread + shadow.offsetY) - padding;
    if (image.isValid() && ! g.isClipEmpty())
        g.drawImageAt (image, x, y, true);
}
