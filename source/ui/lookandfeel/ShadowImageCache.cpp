/*
 * A JUCE singleton that caches blurred rounded-rectangle images. The key is content size, corner
 * radius in hundredths, blur radius and ARGB colour. getImage clamps its arguments before building
 * the key, so equal clamped requests share one image. renderImage draws the shape inside a
 * transparent margin from paddingFor, and StackBlur then spreads it into that margin.
 */
#include "ui/lookandfeel/ShadowImageCache.h"

#include "ui/lookandfeel/StackBlur.h"

JUCE_IMPLEMENT_SINGLETON (ShadowImageCache)

ShadowImageCache::~ShadowImageCache()
{
    // Clears the JUCE singleton pointer so that getInstance does not return the deleted cache.
    clearSingletonInstance();
}

int ShadowImageCache::paddingFor (int blurRadius) noexcept
{
    // Example: a blur radius of 10 gives 2 × 10 + 6 = 26 px on each side.
    return 2 * juce::jmax (StackBlur::minRadius, blurRadius) + 6;
}

juce::Image ShadowImageCache::getImage (int contentWidth, int contentHeight, float cornerRadius, juce::Colour colour, int blurRadius)
{
    contentWidth = juce::jmax (1, contentWidth);
    contentHeight = juce::jmax (1, contentHeight);
    blurRadius = juce::jmax (StackBlur::minRadius, blurRadius);

    auto& images = getInstance()->images;
    // Corner radii that differ by less than the rounding share a key. For example, 12.004 and 12.0
    // both give 1200.
    const Key key { contentWidth, contentHeight, juce::roundToInt (cornerRadius * 100.0f), blurRadius, colour.getARGB() };
    auto found = images.find (key);
    if (found == images.end())
        found = images.emplace (key, renderImage (contentWidth, contentHeight, cornerRadius, colour, blurRadius)).first;
    return found->second;
}

juce::Image ShadowImageCache::renderImage (int contentWidth, int contentHeight, float cornerRadius, juce::Colour colour, int blurRadius)
{
    const auto padding = paddingFor (blurRadius);
    // true clears the image, so everything outside the shape stays transparent.
    juce::Image image (juce::Image::ARGB, contentWidth + 2 * padding, contentHeight + 2 * padding, true, juce::NativeImageType());
    {
        // The Graphics is closed before blurring, so the fill is complete before the pixels are
        // read.
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillRoundedRectangle ((float) padding, (float) padding, (float) contentWidth, (float) contentHeight, cornerRadius);
    }

    if (image.isValid() && contentWidth > 0 && contentHeight > 0)
        StackBlur::apply (image, blurRadius);
    return image;
}

size_t ShadowImageCache::size()
{
    return getInstance()->images.size();
}
