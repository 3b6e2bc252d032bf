#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One of the header's level meters: a dark well that fills white from the bottom with a
    level of 0..1, read from its source while painting. refresh() repaints the meter only when
    the rows the level fills differ from those last painted, so a resting meter costs nothing.
    Message thread.
*/
class LevelMeter : public juce::Component
{
public:
    explicit LevelMeter (std::function<float()> levelSource);

    /** Whether what the meter shows has changed since it was last painted. */
    bool needsRepaint() const;

    /** Repaints the meter when it needs it. */
    void refresh();

    void paint (juce::Graphics&) override;

private:
    int filledRows() const;

    std::function<float()> level;
    int paintedRows = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
