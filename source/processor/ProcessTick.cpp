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
    : timer ([this] { tickNow(); })
{
}

ProcessTick::~ProcessTick() = default;

int ProcessTick::getNumSubscriptions() const
{
    const juce::ScopedLock sl (lock);
    return (int) std::count_if (subscriptions.begin(), subscriptions.end(), [] (auto* s) { return s != nullptr; });
}

void ProcessTick::subscribe (Subscription& subscription)
{
    const juce::ScopedLock sl (lock);
    subscriptions.push_back (&subscription);

    if (! timer.isRunning())
        timer.start (periodMs);
}

void ProcessTick::unsubscribe (Subscription& subscription)
{
    const juce::ScopedLock sl (lock);
    const auto found = std::find (subscriptions.begin(), subscriptions.end(), &subscription);
    if (found == subscriptions.end())
        return;

    if (inTick)
        *found = nullptr;
    else
        subscriptions.erase (found);

    if (getNumSubscriptions() == 0)
        timer.stop();
}

void ProcessTick::tickNow()
{
    // The last subscription may end inside the tick: this instance lives until the tick is over.
    const juce::SharedResourcePointer<ProcessTick> keepAlive;
    const juce::ScopedLock sl (lock);
    if (inTick)
        return;
    const juce::ScopedValueSetter<bool> ticking (inTick, true);

    const auto count = subscriptions.size();
    for (size_t i = 0; i < count; ++i)
        if (auto* subscription = subscriptions[i])
            subscription->onTick();

    subscriptions.erase (std::remove (subscriptions.begin(), subscriptions.end(), nullptr), subscriptions.end());
}
