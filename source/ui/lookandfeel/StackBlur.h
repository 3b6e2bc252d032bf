#pragma once

#include <juce_graphics/juce_graphics.h>

/** The stack blur (Mario Klingemann's, with its multiplier and shift tables): a cheap
    approximation of a Gaussian blur as one pass along every row and one along every column,
    each channel of each pixel blurred alike. On premultiplied ARGB pixels that keeps every
    colour channel at or below its alpha. Any thread, one image at a time.
*/
class StackBlur
{
public:
    /** Blurs the image in place at radius (clamped to 2 ... 254): all four channels of ARGB,
        the three of RGB, the one of a single-channel image. */
    static void apply (juce::Image& image, int radius);

    static constexpr int minRadius = 2;
    static constexpr int maxRadius = 254;
};
