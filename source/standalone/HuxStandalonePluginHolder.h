#pragma once

#include "DeviceReconnector.h"
#include "TakeRecorder.h"
#include "processor/GaldrenAudioProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

namespace juce::galdren_standalone
{
/** Everything that makes sound in the standalone program: the processor, the audio device
    manager and the player that runs the processor on the device, the input mute switch, the
    take recorder and the reconnector that brings a device back after it went away. Keeps the
    processor's state ("filterState") and the device state in the settings, which it does not own:
    the device state and the mute switch as soon as they change, the processor's state at quit.

    The device callback runs on the audio device's thread; everything else on the message thread.
    Only `muteInput`, the recorder's atomics and a device's error report cross between them. */
class HuxStandalonePluginHolder : private AudioIODeviceCallback,
                                  private Value::Listener,
                                  private ChangeListener
{
public:
    /** Adds device types before the device manager is first opened (tests use fake devices);
        without it the holder adds the system's types (addSystemDeviceTypes). */
    using DeviceTypeInstaller = std::function<void (AudioDeviceManager&)>;

    static constexpr int numInputChannels = 1;
    static constexpr int numOutputChannels = 2;

    HuxStandalonePluginHolder (PropertySet* settings,
                               const AudioDeviceManager::AudioDeviceSetup* preferredSetup,
                               const DeviceTypeInstaller& installDeviceTypes = {});
    ~HuxStandalonePluginHolder() override;

    /** Stores the processor state as base-64 under "filterState". */
    void savePluginState();

    /** Every way of quitting: a running take ends first, turning off the limiter it forced on,
        so that the saved state keeps the user's own setting. */
    void saveStateForQuit();

    /** Stores the device manager's state under "audioSetup" and the mute switch under "shouldMuteInput". */
    void saveAudioDeviceState();

    /** Takes the processor from the player; the device keeps running with silent output. */
    void stopPlaying();

    PropertySet* const settings;
    std::unique_ptr<GaldrenAudioProcessor> processor;
    AudioDeviceManager deviceManager;
    AudioProcessorPlayer player;

    // With an input and an output the speakers can feed back into the input: start muted.
    const bool processorHasPotentialFeedbackLoop = numInputChannels > 0 && numOutputChannels > 0;
    std::atomic<bool> muteInput { true };
    Value shouldMuteInput;

    TakeRecorder recorder { deviceManager, shouldMuteInput };
    DeviceReconnector deviceReconnector { deviceManager };

private:
    void createPlugin();
    void setupAudioDevices (bool enableAudioInput);
    void reloadPluginState();

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannels,
                                           float* const* outputChannelData,
                                           int numOutputChannels,
                                           int numSamples,
                                           const AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (AudioIODevice*) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const String& message) override;
    void valueChanged (Value&) override;
    void changeListenerCallback (ChangeBroadcaster*) override;

    std::unique_ptr<AudioDeviceManager::AudioDeviceSetup> options;

    // Set when the device starts.
    bool started = false;
    int activeInputs = 0, activeOutputs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HuxStandalonePluginHolder)
};
} // namespace juce::galdren_standalone
