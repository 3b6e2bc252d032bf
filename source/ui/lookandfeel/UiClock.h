#pragma once

#include <juce_core/juce_core.h>

/** The one clock of the user interface: every animation, fade and hold of the editor and its
    widgets reads the time here, so that tests can run them on a fake clock.

    The time is JUCE's 32-bit millisecond counter, which wraps after about 49 days; take
    differences with elapsedMs, never by subtracting signed values. Message thread.
*/
class UiClock
{
public:
    /** Milliseconds of the framework's counter, or of the innermost live ScopedFake. */
    static juce::uint32 nowMs() noexcept;

    /** to - from in milliseconds, right across the counter's wrap: negative when to lies before from. */
    static int elapsedMs (juce::uint32 from, juce::uint32 to) noexcept;

    /** Stops the clock at a time the test sets, for its own life; the previous clock (real, or an
        outer fake) comes back when it is destroyed. */
    class ScopedFake
    {
    public:
        explicit ScopedFake (juce::uint32 startMs = 100000);
        ~ScopedFake();

        void setMs (juce::uint32 ms) noexcept;
        void advanceMs (int ms) noexcept;
        juce::uint32 getMs() const noexcept;

    private:
        std::atomic<juce::uint32> currentMs;
        ScopedFake* const previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedFake)
    };
};
