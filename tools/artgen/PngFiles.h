#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{
/** PNG encoding and the pixel comparison the check relies on. */
namespace png
{
juce::MemoryBlock encode (const juce::Image& image);
juce::Image decode (const juce::MemoryBlock& bytes);
juce::Image read (const juce::File& file);
bool write (const juce::Image& image, const juce::File& file);

/** Number of pixels whose ARGB values differ; -1 when the sizes differ. */
int countDifferentPixels (const juce::Image& a, const juce::Image& b);
} // namespace png
} // namespace artgen
