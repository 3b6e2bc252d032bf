#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

class TunerDisplay;

/** A picture of the tuner's meter of 51 bars: bar 25 is 0 cents and each bar 2 cents. The meter
    is painted in two pictures. Its floor is the bars without the light: grey with a red centre
    while idle, faint blue with a faint green centre while a signal is shown, the two
    cross-fading with the display's active level; it changes only during that fade. Over it lies
    the light: a soft glow (blue, turning green near 0 cents) at the needle's position, and
    within 3 cents the three centre bars lit green.

    A picture holds, bar by bar, the fills painted over it, in the colours and widths that reach
    the pixels: where two pictures hold bars that look alike, they paint the same pixels, so a
    panel repaints only the bars whose fills changed. */
class TunerMeterPicture
{
public:
    static constexpr int numBars = 51;

    static TunerMeterPicture floorOf (const TunerDisplay&);
    static TunerMeterPicture lightOf (const TunerDisplay&);

    /** Whether every bar paints the same pixels as other's. */
    bool looksLike (const TunerMeterPicture& other) const noexcept;

    /** Takes over the bars of newer that would paint other pixels than this picture's, and
        returns the area of a meter painted into area that they cover, as one rectangle; empty
        when no bar changed. */
    juce::Rectangle<int> takeChangedBars (const TunerMeterPicture& newer, juce::Rectangle<int> area);

    /** Paints the bars that meet the context's clip into area. */
    void draw (juce::Graphics&, juce::Rectangle<int> area) const;

private:
    struct Fill
    {
        juce::Colour colour;
        float halfWidth = 0.0f;

        /** Same colour, and widths apart by less than the renderer's finest step for an edge. */
        bool looksLike (const Fill& other) const noexcept;
    };

    /** A bar's fills, bottom first. */
    struct Bar
    {
        std::array<Fill, 4> fills;
        int count = 0;

        void add (juce::Colour colour, float halfWidth) noexcept;
        bool looksLike (const Bar& other) const noexcept;
    };

    void addToAll (juce::Colour colour, float halfWidth) noexcept;

    std::array<Bar, numBars> bars;
};
