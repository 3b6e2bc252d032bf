/*
 * Tests UiClock: nowMs follows the framework's millisecond counter until a ScopedFake is made,
 * fakes nest with the innermost one winning, and ending a fake restores the previous time.
 * elapsedMs is signed and wraps, so 0xfffffffe plus 3 reads 1 with 3 elapsed, and 5000 to 4990 is
 * −10.
 */
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

namespace
{
TEST (UiClock, FakesNestAndHandTheClockBack)
{
    const auto before = juce::Time::getMillisecondCounter();
    const auto real = UiClock::nowMs();
    EXPECT_GE (UiClock::elapsedMs (before, real), 0) << "the real clock is the framework's counter";
    EXPECT_LT (UiClock::elapsedMs (real, juce::Time::getMillisecondCounter()), 60000);

    {
        UiClock::ScopedFake outer (5000);
        {
            UiClock::ScopedFake inner (0xfffffffeu);
            inner.advanceMs (3);
            EXPECT_EQ (UiClock::nowMs(), 1u);
            EXPECT_EQ (UiClock::elapsedMs (0xfffffffeu, UiClock::nowMs()), 3) << "across the wrap";
        }
        EXPECT_EQ (UiClock::nowMs(), 5000u);
        EXPECT_EQ (UiClock::elapsedMs (5000, 4990), -10);
    }
    EXPECT_GE (UiClock::elapsedMs (real, UiClock::nowMs()), 0);
}
} // namespace
