#pragma once

#include "processor/MessageLoopTimer.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** The process's one periodic tick on the message thread, every 16 ms while anything subscribes.
    Every processor's pick-up of the work its other threads asked for and every open editor's
    tick run on it, one after another in the order they subscribed (a processor before its
    editor), so the process wakes once per tick however many instances it holds. The tick comes
    from a MessageLoopTimer: each one wakes the message thread alone.

    Subscriptions start and end on any thread, and an end waits for nothing; the tick runs on the
    message thread. A call under way on another thread when its subscription ends goes on: it
    holds the function, and what the function captured, until it returns. The last subscription
    may end on any thread at any moment: a tick under way keeps what it uses.
*/
class ProcessTick
{
public:
    static constexpr int periodMs = 16;

    /** Calls its function on every tick of the shared ProcessTick while it exists, from the tick
        after the one under way, if any. It may end during a tick, even from its own function;
        no call of it begins once it has ended. */
    class Subscription
    {
    public:
        explicit Subscription (std::function<void()> onTick);
        ~Subscription();

    private:
        friend class ProcessTick;
        const std::shared_ptr<const std::function<void()>> onTick; // shared with a call under way
        juce::SharedResourcePointer<ProcessTick> tick;

        JUCE_DECLARE_NON_COPYABLE (Subscription)
    };

    ProcessTick();
    ~ProcessTick();

    int getNumSubscriptions() const;

    /** Whether the ticks are coming (only while something subscribes). */
    bool isTicking() const noexcept { return timer.isRunning(); }

    /** One tick now, as the timer's: tests step the shared instance with it. */
    void tickNow();

private:
    /** The subscriptions and their tick: shared with the timer's callback, which may still run
        on the message thread while the last subscription ends on another and this tick goes.
        The functions are called outside the lock. */
    struct Subscribers
    {
        void tick();
        int count() const;
        /** Takes subscription out at once; a call of it under way goes on with its own copy. */
        void remove (Subscription& subscription);

        struct Entry
        {
            Subscription* subscription; // null where one ended during the tick
            std::shared_ptr<const std::function<void()>> onTick;
        };

        mutable std::mutex lock;
        std::vector<Entry> entries;
        bool inTick = false;
    };

    void subscribe (Subscription&);
    void unsubscribe (Subscription&);

    const std::shared_ptr<Subscribers> subscribers = std::make_shared<Subscribers>();
    std::mutex timerLock; // orders the timer's start and stop with the subscriptions; never taken by the tick
    MessageLoopTimer timer;

    JUCE_DECLARE_NON_COPYABLE (ProcessTick)
};
