/*
 * Checks drawShadowedPanel and ShadowImageCache by painting into a 200 by 100 image over a light
 * backdrop and reading back pixels. renderPanel is the shared painter. distanceOutside gives each
 * pixel centre's signed distance from the panel's rounded outline, so the first test can tell
 * pixels that must stay backdrop from pixels that must be painted. Other tests compare brightness
 * with and without shadows, count cache entries as panel sizes change, and check that the caller's
 * colour and clip survive the call. ShadowImageCache::size is static and earlier tests may have
 * grown it, so counts are taken relative to the size at the test's start.
 */
#include "support/ImageRendering.h"
#include "support/PixelChecks.h"
#include "ui/lookandfeel/ShadowImageCache.h"
#include "ui/lookandfeel/ShadowedPanel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A light backdrop, so that a dark shadow painted where it should not be shows.
const juce::Colour backdrop (0xffc0c4c8);

// The caller's colour is set before drawing so tests can check the panel ignores it. The default
// style is built afresh on each call.
juce::Image renderPanel (juce::Rectangle<float> bounds, const PanelStyle& style = makeDefaultPanelStyle(), juce::Colour callersBrush = juce::Colours::black)
{
    return renderPainting (200, 100, [&] (juce::Graphics& g) {
        g.setColour (callersBrush);
        drawShadowedPanel (g, bounds, style);
    }, backdrop);
}

/** How far a pixel's centre lies outside the rounded rectangle (JUCE caps the corner radius at
    half the shorter side). */
float distanceOutside (juce::Rectangle<float> r, float cornerRadius, int x, int y)
{
    // For the 24 by 30 case the radius can be no more than 12, whatever the style asks for.
    const auto radius = juce::jmin (cornerRadius, r.getWidth() / 2.0f, r.getHeight() / 2.0f);
    const auto core = r.reduced (radius);
    const auto px = (float) x + 0.5f, py = (float) y + 0.5f;
    // dx and dy are how far the centre lies outside the core rectangle on each axis, and zero
    // inside it. The hypotenuse minus the radius is negative inside the outline and positive
    // outside: a centre 3 left of and 4 above the core is 5 from it, so with radius 5 it sits
    // exactly on the outline.
    const auto dx = juce::jmax (core.getX() - px, 0.0f, px - core.getRight());
    const auto dy = juce::jmax (core.getY() - py, 0.0f, py - core.getBottom());
    return std::hypot (dx, dy) - radius;
}

// A band of 1 px on each side of the outline is left unchecked for antialiasing. A painted pixel
// more than 1 outside counts as stray. A painted pixel more than 1 inside counts as body. For the
// 4 high case, if the style's radius is at least 2, the radius is capped at 2 and the core shrinks
// to the line y = 42, so only rows 41 and 42 are at −1.5 and count as body.
TEST (ShadowedPanel, PaintsNothingOutsideItsRoundedRectangle)
{
    struct Case
    {
        const char* label;
        juce::Rectangle<float> bounds;
    };
    const Case cases[] = {
        { "card", { 20.0f, 10.0f, 160.0f, 60.0f } },
        { "whole image", { 0.0f, 0.0f, 200.0f, 100.0f } },
        { "corners wider than the panel", { 30.0f, 30.0f, 24.0f, 30.0f } },
        { "4 high", { 20.0f, 40.0f, 160.0f, 4.0f } },
        { "no width", { 20.0f, 10.0f, 0.0f, 60.0f } },
    };
    const auto style = makeDefaultPanelStyle();

    for (const auto& c : cases)
    {
        const auto image = renderPanel (c.bounds, style);
        int strayPixels = 0, bodyPixels = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto distance = distanceOutside (c.bounds, style.cornerRadius, x, y);
                // Shadow pixels count as painted too, so the shadows must also stay inside the
                // outline.
                const auto painted = image.getPixelAt (x, y) != backdrop;
                strayPixels += (distance > 1.0f && painted) ? 1 : 0;
                bodyPixels += (distance < -1.0f && painted) ? 1 : 0;
            }
        EXPECT_EQ (strayPixels, 0) << c.label;
        // An empty rectangle has a zero radius and no centre strictly inside it, so its body count
        // is 0 and no pixel may be painted at all.
        EXPECT_EQ (bodyPixels > 0, ! c.bounds.isEmpty()) << c.label;
    }
}

TEST (ShadowedPanel, TopIsLighterThanBottomAndShadowsDarkenTheBody)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, 200.0f, 100.0f);
    auto style = makeDefaultPanelStyle();
    const auto withShadows = renderPanel (bounds, style);
    // Both shadows get alpha 0, so the second render differs from the first only by the shadows.
    style.shadowA.colour = style.shadowB.colour = juce::Colours::transparentBlack;
    const auto withoutShadows = renderPanel (bounds, style);

    for (int x : { 40, 100, 160 })
    {
        // Row 8 is near the top and row 92 near the bottom of the 100 high panel. Row 60 is
        // compared against the shadowless render at the same column.
        EXPECT_GT (withShadows.getPixelAt (x, 8).getPerceivedBrightness(), withShadows.getPixelAt (x, 92).getPerceivedBrightness()) << x;
        EXPECT_LT (withShadows.getPixelAt (x, 60).getPerceivedBrightness(), withoutShadows.getPixelAt (x, 60).getPerceivedBrightness()) << x;
    }
}

TEST (ShadowedPanel, RendersEachShadowOnceAndKeepsIt)
{
    // Each newly sized panel adds two entries, one per shadow. Moving a panel without resizing it
    // adds none.
    const auto before = ShadowImageCache::size();
    renderPanel ({ 10.0f, 10.0f, 173.0f, 61.0f });
    EXPECT_EQ (ShadowImageCache::size(), before + 2);
    renderPanel ({ 12.0f, 14.0f, 173.0f, 61.0f });
    EXPECT_EQ (ShadowImageCache::size(), before + 2) << "a second paint of the same size";
    renderPanel ({ 10.0f, 10.0f, 174.0f, 61.0f });
    EXPECT_EQ (ShadowImageCache::size(), before + 4) << "a new size";

    auto invisible = makeDefaultPanelStyle();
    invisible.shadowA.colour = invisible.shadowB.colour = juce::Colour (0x00ff0000);
    // 151 by 47 is a size not painted before here, so any entry it added would show in the count.
    // Shadows whose alpha is 0 must add nothing.
    renderPanel ({ 10.0f, 10.0f, 151.0f, 47.0f }, invisible);
    EXPECT_EQ (ShadowImageCache::size(), before + 4) << "shadows of alpha 0";
}

TEST (ShadowedPanel, CallersBrushDoesNotTintTheShadows)
{
    const juce::Rectangle<float> bounds (20.0f, 10.0f, 160.0f, 60.0f);
    // A red brush and the default black brush must give identical images.
    EXPECT_TRUE (imagesMatch (renderPanel (bounds, makeDefaultPanelStyle(), juce::Colours::red), renderPanel (bounds)));
}

TEST (ShadowedPanel, LeavesTheContextAsItFoundIt)
{
    // The red square at 40..60 is filled after the panel call with the colour set before it. It
    // stays red at 50,50 only if the call restores the colour and leaves no clip behind.
    const auto image = renderPainting (60, 60, [] (juce::Graphics& g) {
        g.setColour (juce::Colours::red);
        drawShadowedPanel (g, { 10.0f, 10.0f, 20.0f, 20.0f }, makeDefaultPanelStyle());
        g.fillRect (40, 40, 20, 20);
    });
    EXPECT_TRUE (pixelNear (image, 50, 50, juce::Colours::red)) << "the caller's brush and clip are back";
}

TEST (ShadowImageCache, SmallRadiiBlurAndPadLikeRadiusTwo)
{
    for (int radius : { 0, 1 })
    {
        // Radii 0 and 1 must give the same pixels as radius 2. The width must be 30 plus 10 on
        // each side, 50 in all.
        const auto image = ShadowImageCache::renderImage (30, 20, 4.0f, juce::Colours::black, radius);
        EXPECT_TRUE (imagesMatch (image, ShadowImageCache::renderImage (30, 20, 4.0f, juce::Colours::black, 2))) << radius;
        EXPECT_EQ (image.getWidth(), 30 + 2 * 10);
    }
}
} // namespace
