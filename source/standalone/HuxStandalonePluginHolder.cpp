#include "HuxStandalonePluginHolder.h"

#include "StandaloneSettingsKeys.h"
#include "processor/ParameterIds.h"

namespace juce::galdren_standalone
{
HuxStandalonePluginHolder::HuxStandalonePluginHolder (PropertySet* settingsToUse,
                                                      const AudioDeviceManager::AudioDeviceSetup* preferredSetup,
                                                      const DeviceTypeInstaller& installDeviceTypes)
    : settings (settingsToUse)
{
    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    createPlugin();

    if (preferredSetup != nullptr)
        options = std::make_unique<AudioDeviceManager::AudioDeviceSetup> (*preferredSetup);

    if (installDeviceTypes != nullptr)
        installDeviceTypes (deviceManager);

    deviceManager.addAudioCallback (this);
    deviceManager.addMidiInputDeviceCallback ({}, &player);
    setupAudioDevices (numInputChannels > 0);
    deviceManager.addChangeListener (this);
    reloadPluginState();
    player.setProcessor (processor.get());
}

HuxStandalonePluginHolder::~HuxStandalonePluginHolder()
{
    // Quitting has ended any take and saved the state; this only covers other ends.
    recorder.stopRecording (false, {});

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
    processor->setRateAndBufferSizeDetails (44100, 512);
    recorder.setSafeModeParameter (processor->valueTreeState.getParameter (ParameterIds::safeMode));
}

void HuxStandalonePluginHolder::setupAudioDevices (bool enableAudioInput)
{
    std::unique_ptr<XmlElement> savedState;

    if (settings != nullptr)
    {
        savedState = settings->getXmlValue (settingsKeys::audioSetup);
        if (savedState != nullptr && ! savedState->hasTagName ("DEVICESETUP"))
            savedState.reset();

        shouldMuteInput = settings->getBoolValue (settingsKeys::shouldMuteInput, true);
    }

    deviceManager.initialise (enableAudioInput ? numInputChannels : 0, numOutputChannels, savedState.get(), true, {}, options.get());
}

void HuxStandalonePluginHolder::reloadPluginState()
{
    if (settings == nullptr)
        return;

    MemoryBlock data;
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

    numInputs = jmin (numInputs, (int) inputPiece.size());
    const auto numPlayedOutputs = jmin (numOutputs, (int) outputPiece.size());

    for (int channel = numPlayedOutputs; channel < numOutputs; ++channel)
        FloatVectorOperations::clear (outputChannelData[channel], numSamples);

    if (maximumPieceLength <= 0)
    {
        for (int channel = 0; channel < numPlayedOutputs; ++channel)
            FloatVectorOperations::clear (outputChannelData[channel], numSamples);
        return;
    }

    // Devices may call back with more samples than they announced at start (JACK after a buffer
    // size change): the muted input, the player and the processor only have room for that many.
    for (int start = 0; start < numSamples; start += maximumPieceLength)
    {
        const auto length = jmin (maximumPieceLength, numSamples - start);

        for (int channel = 0; channel < numInputs; ++channel)
            inputPiece[(size_t) channel] = inputChannelData[channel] + start;
        for (int channel = 0; channel < numPlayedOutputs; ++channel)
            outputPiece[(size_t) channel] = outputChannelData[channel] + start;

        recorder.writeDryInput (inputPiece.data(), numInputs, length);

        const float* const* playerInput = inputPiece.data();
        if (muteInput.load())
        {
            emptyBuffer.clear();
            playerInput = emptyBuffer.getArrayOfReadPointers();
        }

        player.audioDeviceIOCallbackWithContext (playerInput, numInputs, outputPiece.data(), numPlayedOutputs, length, context);
        recorder.writeProcessedOutput (outputPiece.data(), numPlayedOutputs, length);
    }
}

void HuxStandalonePluginHolder::audioDeviceAboutToStart (AudioIODevice* device)
{
    deviceReconnector.callbackWatch.callbackArrived();

    const auto inputs = device->getActiveInputChannels().countNumberOfSetBits();
    const auto outputs = device->getActiveOutputChannels().countNumberOfSetBits();

    maximumPieceLength = device->getCurrentBufferSizeSamples();
    emptyBuffer.setSize (inputs, jmax (0, maximumPieceLength));
    emptyBuffer.clear();
    inputPiece.assign ((size_t) inputs, nullptr);
    outputPiece.assign ((size_t) outputs, nullptr);

    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());

    recorder.deviceStarted();
}

void HuxStandalonePluginHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
    maximumPieceLength = 0;

    recorder.deviceStopped();
}

void HuxStandalonePluginHolder::audioDeviceError (const String&)
{
    deviceReconnector.deviceFailed();
}

void HuxStandalonePluginHolder::valueChanged (Value& value)
{
    muteInput = (bool) value.getValue();

    if (settings != nullptr)
        settings->setValue (settingsKeys::shouldMuteInput, muteInput.load());
}

void HuxStandalonePluginHolder::changeListenerCallback (ChangeBroadcaster*)
{
    saveAudioDeviceState();
}
} // namespace juce::galdren_standalone
