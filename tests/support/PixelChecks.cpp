/*
 * Gtest assertion helpers that compare image pixels with a tolerance per channel, and a counter of
 * the pixels in an area that pass a test. pixelNear and imagesMatch both rely on coloursNear, and
 * their failure messages print colours as ARGB hex.
 */
#include "support/PixelChecks.h"

#include <cstdlib>

namespace
{
// All four channels must be within tolerance: with tolerance 1, 0xff383838 matches 0xff393837 but
// not 0xff3a3838.
bool coloursNear (juce::Colour a, juce::Colour b, int tolerance)
{
    const auto near = [tolerance] (int x, int y) { return std::abs (x - y) <= tolerance; };
    return near (a.getAlpha(), b.getAlpha()) && near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen()) && near (a.getBlue(), b.getBlue());
}
} // namespace

::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    // A point outside the image fails with a message instead of reading outside it.
    if (! image.getBounds().contains (x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the " << image.getWidth() << " x " << image.getHeight() << " image";

    const auto actual = image.getPixelAt (x, y);
    if (coloursNear (actual, expected, tolerance))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is #" << actual.toDisplayString (true)
                                         << ", expected #" << expected.toDisplayString (true) << " within " << tolerance;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& matches)
{
    // Clipping first keeps the loop inside the bitmap; an area wholly outside the image gives an
    // empty rectangle and a count of 0.
    const auto clipped = area.getIntersection (image.getBounds());
    // One read-only bitmap lock serves the whole scan.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    int count = 0;
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (matches (pixels.getPixelColour (x, y)))
                ++count;
    return count;
}

::testing::AssertionResult imagesMatch (const juce::Image& a, const juce::Image& b, int tolerance)
{
    // Images of different sizes fail at once, before any pixel is compared.
    if (a.getBounds() != b.getBounds())
        return ::testing::AssertionFailure() << "sizes differ: " << a.getWidth() << " x " << a.getHeight() << " and " << b.getWidth() << " x " << b.getHeight();

    int differing = 0;
    juce::Point<int> first;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! coloursNear (a.getPixelAt (x, y), b.getPixelAt (x, y), tolerance) && differing++ == 0)
                first = { x, y };

    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ by more than " << tolerance << ", the first at (" << first.x << ", " << first.y
                                         << "): #" << a.getPixelAt (first.x, first.y).toDisplayString (true) << " and #" << b.getPixelAt (first.x, first.y).toDisplayString (true);
}
