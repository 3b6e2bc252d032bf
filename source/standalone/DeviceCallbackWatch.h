#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace juce::galdren_standalone
{
/** Notices a device that says it plays while its callback has stopped: JUCE's ALSA device leaves
    its thread's loop on a failed read or write (a sound card pulled out) and tells no one. The
    audio callback counts its calls; while the watch is armed, that is while a device is meant to
    run, a coarse timer on the message thread looks whether the count has moved within
    stallTimeoutMs of UiClock time. Disarmed it runs no timer.

    Message thread, except callbackArrived. */
class DeviceCallbackWatch : private Timer
{
public:
    explicit DeviceCallbackWatch (std::function<void()> onStalled);
    ~DeviceCallbackWatch() override;

    /** A sign of life: the device called back or is about to start. Audio thread; no lock. */
    void callbackArrived() noexcept { callbacks.fetch_add (1, std::memory_order_relaxed); }

    /** Watches from now on; nothing when it watches already or is switched off. */
    void arm();
    void disarm();
    bool isArmed() const { return isTimerRunning(); }

    /** One look, the timer's while armed: a count that has not moved for stallTimeoutMs disarms
        the watch and calls onStalled. */
    void check();

    /** On from the start. Tests whose fake devices call back only when asked switch it off. */
    void setEnabled (bool shouldWatch);

    static constexpr int checkIntervalMs = 1000;
    static constexpr int stallTimeoutMs = 3000;

private:
    void timerCallback() override { check(); }

    std::function<void()> onStalled;
    std::atomic<uint32> callbacks { 0 };
    uint32 lastCount = 0, lastProgressMs = 0;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceCallbackWatch)
};
} // namespace juce::galdren_standalone
