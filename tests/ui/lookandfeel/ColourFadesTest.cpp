/*
 * Checks timed colour fades on a component under a fake UI clock: the colour interpolates from
 * start to end while the fade runs, reads as no colour once it has run its duration or before it
 * began, a new start replaces the running fade, and a sweep removes finished ones.
 */
#include "ui/lookandfeel/ColourFades.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

namespace
{
// Black to 0xc8 grey, so halfway gives 0x64 in each channel.
const juce::Colour from (0xff000000), to (0xffc8c8c8);

TEST (ColourFades, InterpolateWhileRunningAndEndWithNoColour)
{
    struct Case
    {
        int durationMs;
        int elapsedMs;
        std::optional<juce::Colour> expected;
    };
    const Case cases[] = {
        { 100, 0, from },
        { 100, 50, juce::Colour (0xff646464) },
        { 100, 99, from.interpolatedWith (to, 0.99f) },
        { 100, 100, std::nullopt },
        { 100, -1, std::nullopt },
        { 0, 0, from }, // a duration below 1 ms runs for 1 ms
        { 0, 1, std::nullopt },
        { -20, 1, std::nullopt },
    };

    for (const auto& c : cases)
    {
        UiClock::ScopedFake clock;
        juce::Component component;
        startColourFade (component, from, to, c.durationMs);
        clock.advanceMs (c.elapsedMs);
        EXPECT_EQ (getColourFade (component), c.expected) << c.durationMs << " ms fade after " << c.elapsedMs << " ms";
    }
}

TEST (ColourFades, RestartReplacesTheRunningFade)
{
    UiClock::ScopedFake clock;
    juce::Component component;
    EXPECT_EQ (getColourFade (component), std::nullopt);

    startColourFade (component, from, to, 100);
    clock.advanceMs (80);
    // The replacing fade runs from to back to from over 200 ms, so 100 ms later it is halfway and
    // again reads 0x646464.
    startColourFade (component, to, from, 200);
    clock.advanceMs (100);
    EXPECT_EQ (getColourFade (component), juce::Colour (0xff646464));
}

TEST (ColourFades, SweepDropsFinishedFades)
{
    UiClock::ScopedFake clock;
    juce::Component component;
    startColourFade (component, from, to, 100);
    clock.advanceMs (100);
    sweepTimedFades();

    clock.advanceMs (-50); // had the fade stayed, it would run again here
    EXPECT_EQ (getColourFade (component), std::nullopt);
}
} // namespace
