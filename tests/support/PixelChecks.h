#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <functional>

/** Passes when each of alpha, red, green and blue of the pixel at (x, y) is within tolerance of
    expected; the failure message names the pixel and both colours.
    EXPECT_TRUE (pixelNear (image, 10, 4, juce::Colour (0xff383838), 1)); */
::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 0);

/** Passes when both images have the same size and every pixel of one is within tolerance of
    the other's in each channel; the failure message counts the differing pixels and names the first. */
::testing::AssertionResult imagesMatch (const juce::Image& a, const juce::Image& b, int tolerance = 0);

/** The number of pixels inside area (clipped to the image) whose colour matches. */
int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& matches);
