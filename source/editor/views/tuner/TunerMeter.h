#pragma once

#include <juce_graphics/juce_graphics.h>

class TunerDisplay;

/** Draws the tuner's meter of 51 bars into area: bar 25 is 0 cents and each bar 2 cents. Idle,
    the bars are grey with a red centre; while a signal is shown, a soft light (blue, turning
    green near 0 cents) sits at the needle's position, and within 3 cents the three centre bars
    light green. The two layers cross-fade with the display's active level. */
void drawTunerMeter (juce::Graphics& g, juce::Rectangle<float> area, const TunerDisplay& display);
