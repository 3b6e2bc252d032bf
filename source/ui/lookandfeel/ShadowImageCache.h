#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <tuple>

/** The blurred shadow images of the shadowed panels, each rendered once and kept for the rest of
    the program (until JUCE shuts down): blurring is costly, compositing a kept image is not.

    A shadow image is the rounded rectangle of its content size (with the panel's corner radius)
    filled in the shadow's colour and stack-blurred, inside a transparent margin of
    2 x radius + 6 pixels. Images are keyed by content size, corner radius to the hundredth,
    radius (at least 2) and colour; radii that agree to the hundredth share the image rendered
    for the first of them. Message thread.
*/
class ShadowImageCache : private juce::DeletedAtShutdown
{
public:
    /** The kept image for these values, rendered on first request. contentWidth and contentHeight
        are at least 1. */
    static juce::Image getImage (int contentWidth, int contentHeight, float cornerRadius, juce::Colour colour, int blurRadius);

    /** A freshly rendered shadow image (radius at least 2). */
    static juce::Image renderImage (int contentWidth, int contentHeight, float cornerRadius, juce::Colour colour, int blurRadius);

    /** The margin around the content of an image rendered at blurRadius. */
    static int paddingFor (int blurRadius) noexcept;

    /** The number of images kept. */
    static size_t size();

    ~ShadowImageCache() override;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ShadowImageCache)

private:
    ShadowImageCache() = default;

    using Key = std::tuple<int, int, int, int, juce::uint32>;
    std::map<Key, juce::Image> images;
};
