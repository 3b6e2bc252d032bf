#pragma once

#include "DeviceCallbackWatch.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <optional>

namespace juce::galdren_standalone
{
/** Brings the audio device back when it goes away by itself: a JACK server that stops or
    restarts, a sound card that is unplugged, a driver that reports an error. It remembers the
    set-up that last ran (driver, devices, channels, rate and buffer size). When that device
    stops, fails or no longer calls back (callbackWatch), or the saved set-up did not open at
    start, it tries to open the same set-up again every 1.5 s until a device runs, and says so in
    the log (standard error). A driver the user picks meanwhile ends the wait.

    Its timer runs only while it waits, the watch's only while a device runs. Message thread,
    except deviceFailed and the watch's callbackArrived. */
class DeviceReconnector : private ChangeListener,
                          private AsyncUpdater,
                          private Timer
{
public:
    explicit DeviceReconnector (AudioDeviceManager&);
    ~DeviceReconnector() override;

    /** The device it waits for, as "name (driver)"; empty while none is awaited. */
    Value missingDevice { var (String()) };

    /** Looks at the device now (it may have stopped since the last message) and tells whether
        the program waits for it to return. */
    bool checkDevice();

    /** The set-up it reopens; meaningful while it waits. */
    const AudioDeviceManager::AudioDeviceSetup& getWantedSetup() const noexcept { return wanted->setup; }

    /** The device reported an error: it is closed and awaited like a stopped one. Any thread
        (the failed device calls back no more). */
    void deviceFailed();

    /** Told by the audio callback that it runs; armed while a device runs. */
    DeviceCallbackWatch callbackWatch { [this] { deviceStalled(); } };

    /** One attempt to open the awaited set-up; the timer runs it while the program waits. */
    void timerCallback() override;
    using Timer::isTimerRunning;

    static constexpr int retryIntervalMs = 1500;

private:
    struct WantedDevice
    {
        String typeName;
        AudioDeviceManager::AudioDeviceSetup setup;
    };

    void changeListenerCallback (ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;

    bool lookAtDevice();
    void deviceStalled();
    bool isDeviceRunning() const;
    std::optional<WantedDevice> readSavedSetup() const;
    void startWaiting();
    void stopWaiting (bool deviceRuns);
    String describeWantedDevice() const;

    AudioDeviceManager& deviceManager;
    std::optional<WantedDevice> wanted;
    bool waiting = false;
    std::atomic<bool> failed { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceReconnector)
};
} // namespace juce::galdren_standalone
