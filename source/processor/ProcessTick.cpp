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
    const juce::ScopedLock sl (subscribers->lock);
    subscribers->subscriptions.push_back (&subscription);

    if (! timer.isRunning())
        timer.start (periodMs);
}

void ProcessTick::unsubscribe (Subscription& subscription)
{
    auto& s = *subscribers;
    const juce::ScopedLock sl (s.lock);
    const auto found = std::find (s.subscriptions.begin(), s.subscriptions.end(), &subscription);
    if (found == s.subscriptions.end())
        return;

    if (s.inTick)
        *found = nullptr;
    else
        s.subscriptions.erase (found);

    if (s.count() == 0)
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
    const juce::ScopedLock sl (lock);
    return (int) std::count_if (subscriptions.begin(), subscriptions.end(), [] (auto* s) { return s != nullptr; });
}

void ProcessTick::Subscribers::tick()
{
    const juce::ScopedLock sl (lock);
    if (inTick)
        return;
    const juce::ScopedValueSetter<bool> ticking (inTick, true);

    const auto n = subscriptions.size();
    for (size_t i = 0; i < n; ++i)
        if (auto* subscription = subscriptions[i])
            subscription->onTick();

    subscriptions.erase (std::remove (subscriptions.begin(), subscriptions.end(), nullptr), subscriptions.end());
}
