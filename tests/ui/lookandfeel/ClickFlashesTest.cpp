/*
 * Drives the click flash on a component through a fake UI clock and reads its amount back: a
 * linear rise to 1 over the first 50 ms, a linear fall to 0 over the next 300 ms, a restart on
 * each trigger, and a sweep that drops only finished flashes.
 */
#include "ui/lookandfeel/ClickFlashes.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

namespace
{
TEST (ClickFlashes, RiseOver50msAndFallOver300ms)
{
    // Worked values: 25 ms is half of the 50 ms rise; at 200 ms the fall has run 150 of its 300
    // ms, giving 0.5; at 349 ms one millisecond of fall is left.
    const std::pair<int, float> readings[] = { { 0, 0.0f }, { 10, 0.2f }, { 25, 0.5f }, { 50, 1.0f }, { 200, 0.5f }, { 349, 1.0f / 300.0f }, { 350, 0.0f }, { 5000, 0.0f } };

    // The second start lies just before the millisecond counter wraps.
    for (juce::uint32 startMs : { 100000u, 0xfffffff0u })
    {
        for (auto [elapsedMs, expected] : readings)
        {
            UiClock::ScopedFake clock (startMs);
            juce::Component component;
            triggerFlash (component);
            clock.advanceMs (elapsedMs);
            EXPECT_NEAR (getFlashAmount (component), expected, 1e-6f) << "start " << startMs << ", after " << elapsedMs << " ms";
        }
    }
}

TEST (ClickFlashes, TriggerDuringAFlashRestartsTheRise)
{
    UiClock::ScopedFake clock;
    juce::Component component;
    EXPECT_EQ (getFlashAmount (component), 0.0f);

    triggerFlash (component);
    clock.advanceMs (200);
    triggerFlash (component);
    EXPECT_EQ (getFlashAmount (component), 0.0f);
    clock.advanceMs (25);
    EXPECT_FLOAT_EQ (getFlashAmount (component), 0.5f);
}

TEST (ClickFlashes, SweepKeepsRunningFlashesAndDropsFinishedOnes)
{
    UiClock::ScopedFake clock;
    const auto t0 = clock.getMs();
    juce::Component running, finished;
    triggerFlash (finished);
    clock.advanceMs (300);
    triggerFlash (running);
    clock.advanceMs (100);

    sweepClickFlashes();
    // The running flash was triggered at t0 + 300 and is read at t0 + 400, so it has fallen for 50
    // of its 300 ms.
    EXPECT_FLOAT_EQ (getFlashAmount (running), 1.0f - 50.0f / 300.0f);

    clock.setMs (t0 + 25); // had the finished flash stayed, it would read 0.5 here
    EXPECT_EQ (getFlashAmount (finished), 0.0f);
}
} // namespace
