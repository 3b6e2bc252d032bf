#pragma once

#include <juce_graphics/juce_graphics.h>

class TunerDisplay;

/** What the tuner's meter shows of a display: the strengths of its two layers and of the
    light, and where the light sits. Two looks that do not differ visibly paint the same meter,
    so the panel repaints the meter only when the look changes. */
struct TunerMeterLook
{
    float idle = 1.0f;     // the idle layer: grey bars with a red centre
    float live = 0.0f;     // the live layer under the light; nothing of the light shows at 0
    float strength = 0.0f; // the light's strength
    float needle = 0.0f;   // the light's position in cents; 0 while the light is out

    static TunerMeterLook of (const TunerDisplay&);

    /** Whether the two would paint meters that differ by more than a shade. */
    bool differsVisiblyFrom (const TunerMeterLook& other) const noexcept;
};

/** Draws the tuner's meter of 51 bars into area: bar 25 is 0 cents and each bar 2 cents. Idle,
    the bars are grey with a red centre; while a signal is shown, a soft light (blue, turning
    green near 0 cents) sits at the needle's position, and within 3 cents the three centre bars
    light green. The two layers cross-fade with the display's active level. */
void drawTunerMeter (juce::Graphics& g, juce::Rectangle<float> area, const TunerMeterLook& look);
