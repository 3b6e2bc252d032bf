/*
 * Detects a stalled audio callback. arm takes a snapshot of the call count and starts a 1 s timer;
 * each check then records progress, or after 3 s without any it disarms and calls onStalled.
 */
#include "DeviceCallbackWatch.h"

#include "ui/lookandfeel/UiClock.h"

namespace juce::galdren_standalone
{
DeviceCallbackWatch::DeviceCallbackWatch (std::function<void()> whenStalled)
    : onStalled (std::move (whenStalled))
{
}

DeviceCallbackWatch::~DeviceCallbackWatch()
{
    stopTimer();
}

void DeviceCallbackWatch::arm()
{
    if (! enabled || isArmed())
        return;

    // A device that was silent while disarmed gets a full 3 s from arming.
    lastCount = callbacks.load (std::memory_order_relaxed);
    lastProgressMs = UiClock::nowMs();
    startTimer (checkIntervalMs);
}

void DeviceCallbackWatch::disarm()
{
    stopTimer();
}

void DeviceCallbackWatch::check()
{
    if (! isArmed())
        return;

    const auto count = callbacks.load (std::memory_order_relaxed);
    const auto now = UiClock::nowMs();

    if (count != lastCount)
    {
        lastCount = count;
        lastProgressMs = now;
        return;
    }

    if (UiClock::elapsedMs (lastProgressMs, now) < stallTimeoutMs)
        return;

    // Disarmed first, so onStalled fires once per arm until arm is called again.
    disarm();
    if (onStalled != nullptr)
        onStalled();
}

void DeviceCallbackWatch::setEnabled (bool shouldWatch)
{
    enabled = shouldWatch;
    if (! enabled)
        disarm();
}
} // namespace juce::galdren_standalone
