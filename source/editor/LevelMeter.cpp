/*
 * Draws a meter whose white fill covers the source level, clamped to 0..1, times the height in
 * rows. paint records the rows it drew, so refresh skips repainting while the rounded count stays
 * the same.
 */
#include "editor/LevelMeter.h"

LevelMeter::LevelMeter (std::function<float()> levelSource)
    : level (std::move (levelSource))
{
    setInterceptsMouseClicks (false, false);
}

int LevelMeter::filledRows() const
{
    // Example: height 100 and level 0.456 round to 46 rows. Out-of-range levels clamp first, and
    // jmin keeps the result within the height.
    return juce::jmin (getHeight(), juce::roundToInt ((float) getHeight() * juce::jlimit (0.0f, 1.0f, level())));
}

bool LevelMeter::needsRepaint() const
{
    return filledRows() != paintedRows;
}

void LevelMeter::refresh()
{
    if (needsRepaint())
        repaint();
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.setColour (juce::Colour (0xff2d2d2d));
    g.fillRoundedRectangle (bounds.toFloat(), 3.0f);

    // Recorded at paint time, since needsRepaint compares against what was last drawn.
    paintedRows = filledRows();
    if (paintedRows > 0)
    {
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (bounds.withTop (bounds.getBottom() - paintedRows).toFloat(), 3.0f);
    }
}
