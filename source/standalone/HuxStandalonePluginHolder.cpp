/*
 * Runs the processor on the audio device and keeps its state in the shared settings. The
 * constructor's order matters: the processor is built, device types are added, the callback is
 * registered, the device manager opened from the saved state, the processor state reloaded, and
 * only then is the processor handed to the player. On the device's thread each callback reports to
 * the reconnector's watch, silences unused outputs, stays silent until a start with a real buffer
 * size, and feeds the recorder before and after the player. Device changes save the device state
 * straight away.
 */
#include "HuxStandalonePluginHolder.h"

#include "JackDeviceType.h"
#include "QuietJackLibrary.h"
#include "StandaloneSettingsKeys.h"
#include "files/GuardedXml.h"
#include "processor/ParameterIds.h"

namespace juce::galdren_standalone
{
HuxStandalonePluginHolder::HuxStandalonePluginHolder (PropertySet* settingsToUse,
                                                      const AudioDeviceManager::AudioDeviceSetup* preferredSetup,
                                                      const DeviceTypeInstaller& installDeviceTypes)
    : settings (settingsToUse)
{
    quietJackLibrary();
    // Listening before the assignment lets this and each later change reach valueChanged, which
    // mirrors it into muteInput.
    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    createPlugin();

    // A copy, so the caller's set-up need not outlive the holder; initialise receives it below.
    if (preferredSetup != nullptr)
        options = std::make_unique<AudioDeviceManager::AudioDeviceSetup> (*preferredSetup);

    if (installDeviceTypes != nullptr)
        installDeviceTypes (deviceManager);
    else
        addSystemDeviceTypes (deviceManager);

    deviceManager.addAudioCallback (this);
    deviceManager.addMidiInputDeviceCallback ({}, &player);
    // numInputChannels is 1, so the input is always requested.
    setupAudioDevices (numInputChannels > 0);
    // Registered after initialise; from here on each device change stores the device state.
    deviceManager.addChangeListener (this);
    reloadPluginState();
    // Until this line the player has no processor, so callbacks before it reach the player without
    // one.
    player.setProcessor (processor.get());
}

HuxStandalonePluginHolder::~HuxStandalonePluginHolder()
{
    // Quitting has ended any take and saved the state; this only covers other ends.
    recorder.stopRecording (false, {});

    // The player lets go of the processor before it is destroyed; the change listener goes before
    // the last device-state save.
    stopPlaying();
    processor.reset();

    deviceManager.removeChangeListener (this);
    saveAudioDeviceState();
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (this);
    recorder.stopWriterThread();
    shouldMuteInput.removeListener (this);
}

void HuxStandalonePluginHolder::createPlugin()
{
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Standalone);
    processor = std::make_unique<GaldrenAudioProcessor>();
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);

    processor->disableNonMainBuses();
    // Values for the time before a device starts; the player prepares the processor with the
    // device's own rate and size when it starts.
    processor->setRateAndBufferSizeDetails (44100, 512);
    recorder.setSafeModeParameter (processor->valueTreeState.getParameter (ParameterIds::safeMode));
}

void HuxStandalonePluginHolder::setupAudioDevices (bool enableAudioInput)
{
    std::unique_ptr<XmlElement> savedState;

    if (settings != nullptr)
    {
        savedState = GuardedXml::parse (settings->getValue (settingsKeys::audioSetup));
        // A saved state with another root tag is dropped, so the device manager opens as if
        // nothing had been saved.
        if (savedState != nullptr && ! savedState->hasTagName ("DEVICESETUP"))
            savedState.reset();

        shouldMuteInput = settings->getBoolValue (settingsKeys::shouldMuteInput, true);
    }

    // The true lets the manager fall back to a default device when the saved one fails; options
    // adds the preferred set-up.
    deviceManager.initialise (enableAudioInput ? numInputChannels : 0, numOutputChannels, savedState.get(), true, {}, options.get());
}

void HuxStandalonePluginHolder::reloadPluginState()
{
    if (settings == nullptr)
        return;

    MemoryBlock data;
    // Invalid or empty base-64 leaves the processor's defaults untouched.
    if (data.fromBase64Encoding (settings->getValue (settingsKeys::filterState)) && data.getSize() > 0)
        processor->setStateInformation (data.getData(), (int) data.getSize());
}

void HuxStandalonePluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    MemoryBlock data;
    processor->getStateInformation (data);
    settings->setValue (settingsKeys::filterState, data.toBase64Encoding());
}

void HuxStandalonePluginHolder::saveStateForQuit()
{
    if (recorder.isTakeRunning())
        recorder.stopRecording (true, {});

    savePluginState();
}

void HuxStandalonePluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;

    const auto state = deviceManager.createStateXml();
    settings->setValue (settingsKeys::audioSetup, state.get());
    settings->setValue (settingsKeys::shouldMuteInput, (bool) shouldMuteInput.getValue());
}

void HuxStandalonePluginHolder::stopPlaying()
{
    player.setProcessor (nullptr);
}

void HuxStandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                                  int numInputs,
                                                                  float* const* outputChannelData,
                                                                  int numOutputs,
                                                                  int numSamples,
                                                                  const AudioIODeviceCallbackContext& context)
{
    deviceReconnector.callbackWatch.callbackArrived();

    // Only active channels are played: with numOutputs 2 but one active output, channel 1 is
    // cleared below and the player gets one channel.
    numInputs = jmin (numInputs, activeInputs);
    const auto numPlayedOutputs = jmin (numOutputs, activeOutputs);

    for (int channel = numPlayedOutputs; channel < numOutputs; ++channel)
        FloatVectorOperations::clear (outputChannelData[channel], numSamples);

    // Before a start, or after one with a buffer size of 0, every output is silent and neither
    // recorder nor player sees the block.
    if (! started)
    {
        for (int channel = 0; channel < numPlayedOutputs; ++channel)
            FloatVectorOperations::clear (outputChannelData[channel], numSamples);
        return;
    }

    // A muted input reaches the player as none, which it plays as silence. The player hands the
    // processor the device's own channels (only a layout with more inputs than outputs, which
    // the processor takes in none, goes through a buffer of the announced size), so a callback
    // longer than announced (JACK after a buffer size change) reaches the processor whole, and
    // the processor takes it in pieces of the size it was prepared for.
    recorder.writeDryInput (inputChannelData, numInputs, numSamples);
    // muteInput is atomic because valueChanged sets it on the message thread while this reads it
    // on the device's thread.
    player.audioDeviceIOCallbackWithContext (inputChannelData, muteInput.load() ? 0 : numInputs, outputChannelData, numPlayedOutputs, numSamples, context);
    recorder.writeProcessedOutput (outputChannelData, numPlayedOutputs);
}

void HuxStandalonePluginHolder::audioDeviceAboutToStart (AudioIODevice* device)
{
    deviceReconnector.callbackWatch.callbackArrived();

    activeInputs = device->getActiveInputChannels().countNumberOfSetBits();
    activeOutputs = device->getActiveOutputChannels().countNumberOfSetBits();
    // A device reporting no buffer size keeps the callback silent.
    started = device->getCurrentBufferSizeSamples() > 0;

    player.audioDeviceAboutToStart (device);
    // The MIDI output is taken again at each start, from the manager's current default.
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());

    recorder.deviceStarted();
}

void HuxStandalonePluginHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    // Cleared so callbacks after a stop stay silent until the next start.
    started = false;

    recorder.deviceStopped();
}

void HuxStandalonePluginHolder::audioDeviceError (const String&)
{
    // This may run on the device's thread; deviceFailed only sets an atomic flag and defers the
    // rest to the message thread.
    deviceReconnector.deviceFailed();
}

void HuxStandalonePluginHolder::valueChanged (Value& value)
{
    muteInput = (bool) value.getValue();

    // The switch is stored as soon as it changes, not only with the device state.
    if (settings != nullptr)
        settings->setValue (settingsKeys::shouldMuteInput, muteInput.load());
}

void HuxStandalonePluginHolder::changeListenerCallback (ChangeBroadcaster*)
{
    // Each broadcast from the device manager saves its state and the mute switch.
    saveAudioDeviceState();
}
} // namespace juce::galdren_standalone
