/*
 * Reads UI time from JUCE's millisecond counter unless a ScopedFake is live, and takes differences
 * that survive the counter's wrap. Fakes form a stack through one atomic pointer: each remembers
 * the clock it replaced and restores it when destroyed, so nested fakes must end in reverse order
 * of creation.
 */
#include "ui/lookandfeel/UiClock.h"

namespace
{
std::atomic<UiClock::ScopedFake*> activeFake { nullptr };
} // namespace

juce::uint32 UiClock::nowMs() noexcept
{
    if (auto* fake = activeFake.load())
        return fake->getMs();
    return juce::Time::getMillisecondCounter();
}

// From 0xFFFFFFF0 to 0x10 the unsigned difference is 0x20, giving 32 ms across the wrap.
int UiClock::elapsedMs (juce::uint32 from, juce::uint32 to) noexcept
{
    // Unsigned subtraction wraps by definition; signed would overflow at the counter's wrap.
    return (int) (juce::int32) (to - from);
}

UiClock::ScopedFake::ScopedFake (juce::uint32 startMs)
    : currentMs (startMs), previous (activeFake.exchange (this))
{
}

UiClock::ScopedFake::~ScopedFake()
{
    activeFake.store (previous);
}

void UiClock::ScopedFake::setMs (juce::uint32 ms) noexcept
{
    currentMs.store (ms);
}

void UiClock::ScopedFake::advanceMs (int ms) noexcept
{
    // A negative ms wraps through uint32, so the time moves back by that amount.
    currentMs.store (currentMs.load() + (juce::uint32) ms);
}

juce::uint32 UiClock::ScopedFake::getMs() const noexcept
{
    return currentMs.load();
}
