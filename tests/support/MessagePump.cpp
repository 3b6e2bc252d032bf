#include "support/MessagePump.h"

#include "support/QueuedXEvents.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace juce
{
// The step of JUCE's own dispatch loop. runDispatchLoopUntil needs modal loops, which this build
// leaves off, and stopping runDispatchLoop would end message posting for the rest of the program.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if ((juce::int32) (deadline - juce::Time::getMillisecondCounter()) <= 0)
            return condition();
        // The condition may have asked the X server something, leaving events in Xlib's queue.
        wakeForQueuedXEvents();
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

void dispatchPendingMessages()
{
    wakeForQueuedXEvents();
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

bool pumpPostedMessages (int timeoutMs)
{
    // Messages run in the order they were posted: once this one has, so have the earlier ones.
    const auto reached = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    return pumpMessagesUntil ([reached] { return reached->load(); }, timeoutMs);
}
