/*
 * Turns a Picture description into pixels. render makes a cleared image at the file size and wraps
 * it in a Canvas that maps units to pixels and seeds its randomness from the picture's name. The
 * picture's draw function then paints through that canvas. The name-based seed makes every grain
 * pattern repeat exactly, which the check's pixel comparison depends on. allPictures builds the
 * list once from the per-view adders, and findPicture searches it by name.
 */
#include "Picture.h"

#include <cmath>

namespace artgen
{
// The scale maps units to pixels on each axis. For example, a 121-pixel file for 81 units gives
// about 1.494. The transform is in place before any drawing starts.
Canvas::Canvas (juce::Image& target, float unitsWide, float unitsHigh, const ArtFonts& f, std::uint32_t seed)
    : fonts (f),
      image (target),
      graphics (target),
      toPixels (juce::AffineTransform::scale ((float) target.getWidth() / unitsWide, (float) target.getHeight() / unitsHigh)),
      random (seed)
{
    graphics.addTransform (toPixels);
    graphics.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
}

void Canvas::grain (const juce::Path& area, int amplitude, int oneIn)
{
    // The area is filled into a one-channel mask at pixel scale, so grain can test coverage pixel
    // by pixel.
    juce::Image mask (juce::Image::SingleChannel, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);
        mg.fillPath (area, toPixels);
    }

    // One grain per unit, so it survives the editor's downscaling and repeats within each block,
    // which PNG's filters compress well.
    const int block = juce::jmax (1, (int) std::floor (toPixels.mat00 + 0.01f));
    const juce::Image::BitmapData maskData (mask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int by = 0; by < image.getHeight(); by += block)
    {
        for (int bx = 0; bx < image.getWidth(); bx += block)
        {
            // One random draw per block, whether the block is inside the area or not. The grain
            // pattern therefore depends only on the seed and the image size.
            const auto r = random.next();
            if (r % (std::uint32_t) oneIn != 0)
                continue;

            // The low bits decided whether the block gets grain, so the shift is taken from bits
            // above 12. An amplitude of 6 gives 13 values, from -6 to +6.
            const int delta = (int) ((r >> 12) % (std::uint32_t) (2 * amplitude + 1)) - amplitude;
            const auto shift = [delta] (juce::uint8 v)
            { return (juce::uint8) juce::jlimit (0, 255, (int) v + delta); };
            for (int y = by; y < juce::jmin (by + block, image.getHeight()); ++y)
            {
                for (int x = bx; x < juce::jmin (bx + block, image.getWidth()); ++x)
                {
                    // Only pixels at least half covered by the area get grain, which leaves faint
                    // edge pixels alone.
                    if (*maskData.getPixelPointer (x, y) < 128)
                        continue;
                    const auto c = pixels.getPixelColour (x, y);
                    // All three channels move by the same delta and alpha is kept, so the grain is
                    // grey. Values clamp at 0 and 255.
                    pixels.setPixelColour (x, y, juce::Colour (shift (c.getRed()), shift (c.getGreen()), shift (c.getBlue()), c.getAlpha()));
                }
            }
        }
    }
}

juce::Image render (const Picture& picture, const ArtFonts& fonts)
{
    // Opaque pictures get an RGB image with no alpha channel. Every image starts cleared.
    juce::Image image (picture.opaque ? juce::Image::RGB : juce::Image::ARGB, picture.width, picture.height, true, juce::SoftwareImageType());
    {
        // The inner scope ends the canvas, and with it its Graphics, before the image is returned.
        Canvas canvas (image, picture.unitsWide, picture.unitsHigh, fonts, SeededRandom::seedFor (picture.name));
        picture.draw (canvas);
    }
    return image;
}

const std::vector<Picture>& allPictures()
{
    // Built on first use. The adders' order fixes the list's order, and with it the order of
    // write's output and the check's messages.
    static const std::vector<Picture> pictures = []
    {
        std::vector<Picture> list;
        addHeaderPictures (list);
        addPedalPictures (list);
        addAmpPictures (list);
        addCabPictures (list);
        addRackPictures (list);
        return list;
    }();
    return pictures;
}

// A linear search. The pointer points into the static list and stays valid while the program runs.
const Picture* findPicture (const juce::String& name)
{
    for (const auto& picture : allPictures())
        if (name == picture.name)
            return &picture;
    return nullptr;
}
} // namespace artgen
