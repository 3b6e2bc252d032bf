/*
 * Tests that TabView decodes the picture bytes given to its constructor and stretches the picture
 * over the whole view, and that it paints solid black when there are no bytes or they do not
 * decode. Each view is rendered on white, so any pixel left unpainted shows.
 */
#include "ui/lookandfeel/TabView.h"
#include "support/ImageRendering.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

namespace
{
TEST (TabView, PaintsSolidBlackWithoutAPicture)
{
    // Sixteen arbitrary bytes that form no picture.
    const char junk[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    struct Case
    {
        const char* label;
        const void* data;
        int size;
    };
    const Case cases[] = {
        { "no data", nullptr, 100 },
        { "no bytes", junk, 0 },
        { "bytes that are no picture", junk, (int) sizeof (junk) },
    };

    for (const auto& c : cases)
    {
        TabView view (c.data, c.size);
        view.setSize (100, 50);
        const auto image = renderComponent (view, juce::Colours::white);
        EXPECT_EQ (countPixels (image, image.getBounds(), [] (juce::Colour p) { return p != juce::Colours::black; }), 0) << c.label;
    }
}

TEST (TabView, StretchesItsPictureOverTheWholeView)
{
    const juce::Colour topLeft (0xffff0000), topRight (0xff00ff00), bottomLeft (0xff0000ff), bottomRight (0xffffff00);
    juce::Image picture (juce::Image::ARGB, 2, 2, true);
    picture.setPixelAt (0, 0, topLeft);
    picture.setPixelAt (1, 0, topRight);
    picture.setPixelAt (0, 1, bottomLeft);
    picture.setPixelAt (1, 1, bottomRight);
    juce::MemoryOutputStream png;
    // The 2 by 2 picture is encoded to PNG in memory, so the view gets the same kind of bytes it
    // would from stored data.
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, png));

    TabView view (png.getData(), (int) png.getDataSize());
    view.setSize (100, 50);
    const auto image = renderComponent (view, juce::Colours::white);

    // Near the corners each quadrant shows its own pixel's colour unmixed.
    EXPECT_TRUE (pixelNear (image, 3, 3, topLeft, 8));
    // A tolerance of 8 allows for smoothing where the 2 by 2 picture is stretched to 100 by 50.
    EXPECT_TRUE (pixelNear (image, 96, 3, topRight, 8));
    EXPECT_TRUE (pixelNear (image, 3, 46, bottomLeft, 8));
    EXPECT_TRUE (pixelNear (image, 96, 46, bottomRight, 8));
}
} // namespace
