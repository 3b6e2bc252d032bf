#pragma once

#include <juce_core/juce_core.h>

/** Steps the widget kit's shared hover, flash and fade registries (HoverFades, ClickFlashes,
    ColourFades) on the UiClock. Every open editor shares one instance and asks it to step on
    each of its ticks; the registries move by the time since the last step of any editor, so
    two editors open at once do not run the animations at twice the speed. Message thread.
*/
class WidgetAnimationStep
{
public:
    /** Starts timing at the clock's current time. */
    WidgetAnimationStep();

    /** Steps the registries by the time since the previous step, at most 0.1 s and never
        backwards (1/60 s when the clock stood at 0); a second step at the same time does
        nothing. */
    void step (juce::uint32 nowMs);

private:
    juce::uint32 lastStepMs;
    bool stepped = false;

    JUCE_DECLARE_NON_COPYABLE (WidgetAnimationStep)
};
