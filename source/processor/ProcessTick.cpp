#include "processor/ProcessTick.h"

#include <algorithm>

ProcessTick::Subscription::Subscription (std::function<void()> function)
    : onTick (std::move (function))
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
        subscribers->subscriptions.push_back (&subscription);
    }

    if (! timer.isRunning())
        timer.start (periodMs);
}

void ProcessTick::unsubscribe (Subscription& subscription)
{
    // Out of the timer's lock while it waits for its call, so that other subscriptions start and
    // end meanwhile; the timer stops outside the subscribers' lock (a juce::Timer's stop waits
    // for its callback, which takes that lock).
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
    return (int) std::count_if (subscriptions.begin(), subscriptions.end(), [] (auto* s) { return s != nullptr; });
}

void ProcessTick::Subscribers::remove (Subscription& subscription)
{
    std::unique_lock<std::mutex> guard (lock);
    const auto found = std::find (subscriptions.begin(), subscriptions.end(), &subscription);

    if (found == subscriptions.end())
        return;

    if (inTick)
        *found = nullptr;
    else
        subscriptions.erase (found);

    // Its own call may end it: that call goes on without waiting for itself.
    callEnded.wait (guard, [&] { return calling != &subscription || tickThread == std::this_thread::get_id(); });
}

void ProcessTick::Subscribers::tick()
{
    std::unique_lock<std::mutex> guard (lock);
    if (inTick)
        return;
    const juce::ScopedValueSetter<bool> ticking (inTick, true);
    tickThread = std::this_thread::get_id();

    // Those that subscribe during the tick are appended: they start with the next.
    const auto n = subscriptions.size();
    for (size_t i = 0; i < n; ++i)
    {
        auto* subscription = subscriptions[i];
        if (subscription == nullptr)
            continue;

        calling = subscription;
        guard.unlock();
        const juce::ScopeGuard called { [&] {
            guard.lock();
            calling = nullptr;
            callEnded.notify_all();
        } };
        subscription->onTick();
    }

    subscriptions.erase (std::remove (subscriptions.begin(), subscriptions.end(), nullptr), subscriptions.end());
}
