#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's own step of its dispatch loop (juce_events). runDispatchLoopUntil needs modal loops,
// which this build turns off, and runDispatchLoop can be left only once per process.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Helpers for tests that need the message thread (async updates, timers, change messages).
    Call them on the message thread. */
namespace messagepump
{
/** Delivers every message that is already pending; returns at once when there is none. */
inline void dispatchPending()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Delivers messages until condition() holds or timeoutMs has passed, polling each millisecond
    while nothing is pending. True when the condition held. */
inline bool until (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}
} // namespace messagepump
