#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Paints the component and its children into an ARGB image of its size, over an opaque
    backdrop, without a window. */
juce::Image renderComponent (juce::Component& component, juce::Colour backdrop = juce::Colours::black);

/** Runs paint on a width x height ARGB image filled with an opaque backdrop first. */
juce::Image renderPainting (int width, int height, const std::function<void (juce::Graphics&)>& paint, juce::Colour backdrop = juce::Colours::black);
