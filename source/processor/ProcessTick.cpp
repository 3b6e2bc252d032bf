/*
 * Keeps one shared timer running on the message thread while any Subscription exists, and calls
 * each subscriber's function on every tick in the order they subscribed. Subscriptions reach the
 * instance through a SharedResourcePointer, so the first one creates the ProcessTick and the last
 * one destroys it. The subscriber list sits behind a shared_ptr that the timer's lambda and
 * tickNow also hold, so a tick under way keeps the list alive after its ProcessTick has gone.
 * Ending a subscription during a tick only clears its entry, and the tick removes cleared entries
 * when it finishes.
 */
#include "processor/ProcessTick.h"

#include <algorithm>

ProcessTick::Subscription::Subscription (std::function<void()> function)
    : onTick (std::make_shared<const std::function<void()>> (std::move (function)))
{
    tick->subscribe (*this);
}

ProcessTick::Subscription::~Subscription()
{
    tick->unsubscribe (*this);
}

ProcessTick::ProcessTick()
    : timer ([shared = subscribers] { shared->tick(); })
{
}

ProcessTick::~ProcessTick() = default;

int ProcessTick::getNumSubscriptions() const
{
    return subscribers->count();
}

void ProcessTick::subscribe (Subscription& subscription)
{
    const std::lock_guard<std::mutex> timerGuard (timerLock);

    {
        const std::lock_guard<std::mutex> guard (subscribers->lock);
        subscribers->entries.push_back ({ &subscription, subscription.onTick });
    }

    if (! timer.isRunning())
        timer.start (periodMs);
}

void ProcessTick::unsubscribe (Subscription& subscription)
{
    // The entry is removed before timerLock is taken. The tick never takes timerLock, so ending a
    // subscription never waits for a tick; the count below then decides whether the timer stops.
    subscribers->remove (subscription);
    const std::lock_guard<std::mutex> timerGuard (timerLock);

    if (subscribers->count() == 0)
        timer.stop();
}

void ProcessTick::tickNow()
{
    // The last subscription may end inside the tick, and this instance with it.
    const auto shared = subscribers;
    shared->tick();
}

int ProcessTick::Subscribers::count() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) std::count_if (entries.begin(), entries.end(), [] (const Entry& e) { return e.subscription != nullptr; });
}

void ProcessTick::Subscribers::remove (Subscription& subscription)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) { return e.subscription == &subscription; });

    if (found == entries.end())
        return;

    // The loop in tick indexes into entries, so erasing here would shift them. Assigning {} clears
    // both pointers instead, which makes the loop skip this entry.
    if (inTick)
        *found = {};
    else
        entries.erase (found);
}

void ProcessTick::Subscribers::tick()
{
    std::unique_lock<std::mutex> guard (lock);
    // If a callback calls tickNow, that nested tick returns at once.
    if (inTick)
        return;
    const juce::ScopedValueSetter<bool> ticking (inTick, true);

    // Those that subscribe during the tick are appended: they start with the next.
    const auto n = entries.size();
    // n is read before the loop, so the copied onTick keeps the function alive while the lock is
    // released around each call.
    for (size_t i = 0; i < n; ++i)
    {
        const auto onTick = entries[i].onTick;
        if (onTick == nullptr)
            continue;

        guard.unlock();
        const juce::ScopeGuard called { [&] { guard.lock(); } };
        (*onTick)();
    }

    // Entries cleared during the calls are removed only now that no index into the vector is in
    // use.
    entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const Entry& e) { return e.subscription == nullptr; }), entries.end());
}
