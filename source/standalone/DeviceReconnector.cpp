#include "DeviceReconnector.h"

namespace juce::galdren_standalone
{
DeviceReconnector::DeviceReconnector (AudioDeviceManager& manager)
    : deviceManager (manager)
{
    deviceManager.addChangeListener (this);

    // The first look comes once the program has set its devices up.
    triggerAsyncUpdate();
}

DeviceReconnector::~DeviceReconnector()
{
    deviceManager.removeChangeListener (this);
    cancelPendingUpdate();
    stopTimer();
}

bool DeviceReconnector::checkDevice()
{
    const auto awaited = lookAtDevice();

    if (isDeviceRunning())
        callbackWatch.arm();
    else
        callbackWatch.disarm();

    return awaited;
}

bool DeviceReconnector::lookAtDevice()
{
    const auto failedNow = failed.exchange (false);
    if (failedNow)
        deviceManager.closeAudioDevice();

    if (isDeviceRunning())
    {
        wanted = WantedDevice { deviceManager.getCurrentAudioDeviceType(), deviceManager.getAudioDeviceSetup() };
        if (waiting)
            stopWaiting (true);
        return false;
    }

    if (waiting)
    {
        if (deviceManager.getCurrentAudioDeviceType() != wanted->typeName)
            stopWaiting (false);
        return waiting;
    }

    // A device that stopped by itself stays with the manager; one that a choice on this thread
    // could not open is gone from it and not awaited. Before anything ran, the saved set-up is.
    auto lost = failedNow || deviceManager.getCurrentAudioDevice() != nullptr;

    if (! wanted.has_value())
        lost = (wanted = readSavedSetup()).has_value();

    if (lost && wanted.has_value() && wanted->typeName == deviceManager.getCurrentAudioDeviceType())
        startWaiting();

    return waiting;
}

void DeviceReconnector::deviceFailed()
{
    failed = true;
    triggerAsyncUpdate();
}

void DeviceReconnector::deviceStalled()
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
        Logger::writeToLog ("GALDREN: the audio device " + device->getName() + " (" + device->getTypeName() + ") has stopped calling back.");

    failed = true;
    checkDevice();
}

void DeviceReconnector::timerCallback()
{
    if (! checkDevice())
        return;

    // A device that stopped by itself is closed only now: JACK's thread calls it once more after
    // telling it that the server has gone. Closed before scanning, as JUCE's JACK device may
    // still have a port update pending, which must not reach a library left without a server.
    deviceManager.closeAudioDevice();
    if (auto* type = deviceManager.getCurrentDeviceTypeObject())
        type->scanForDevices();

    deviceManager.setAudioDeviceSetup (wanted->setup, true);
    checkDevice();
}

void DeviceReconnector::changeListenerCallback (ChangeBroadcaster*)
{
    checkDevice();
}

void DeviceReconnector::handleAsyncUpdate()
{
    checkDevice();
}

bool DeviceReconnector::isDeviceRunning() const
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && device->isPlaying();
}

std::optional<DeviceReconnector::WantedDevice> DeviceReconnector::readSavedSetup() const
{
    const auto state = deviceManager.createStateXml();
    if (state == nullptr)
        return {};

    // The attributes of the device manager's state (AudioDeviceManager::createStateXml).
    WantedDevice saved;
    saved.typeName = state->getStringAttribute ("deviceType");

    auto& setup = saved.setup;
    setup.outputDeviceName = state->getStringAttribute ("audioOutputDeviceName");
    setup.inputDeviceName = state->getStringAttribute ("audioInputDeviceName");
    if (setup.outputDeviceName.isEmpty() && setup.inputDeviceName.isEmpty())
        return {};

    setup.sampleRate = state->getDoubleAttribute ("audioDeviceRate");
    setup.bufferSize = state->getIntAttribute ("audioDeviceBufferSize");
    setup.useDefaultInputChannels = ! state->hasAttribute ("audioDeviceInChans");
    setup.useDefaultOutputChannels = ! state->hasAttribute ("audioDeviceOutChans");
    setup.inputChannels.parseString (state->getStringAttribute ("audioDeviceInChans"), 2);
    setup.outputChannels.parseString (state->getStringAttribute ("audioDeviceOutChans"), 2);
    return saved;
}

void DeviceReconnector::startWaiting()
{
    waiting = true;
    missingDevice = describeWantedDevice();
    startTimer (retryIntervalMs);
    Logger::writeToLog ("GALDREN: the audio device " + describeWantedDevice() + " is not running; trying to open it again every " + String (retryIntervalMs / 1000.0, 1) + " s.");
}

void DeviceReconnector::stopWaiting (bool deviceRuns)
{
    const auto awaited = describeWantedDevice();
    waiting = false;
    stopTimer();
    missingDevice = String();

    if (! deviceRuns)
    {
        Logger::writeToLog ("GALDREN: no longer waiting for " + awaited + ": another driver was chosen.");
        return;
    }

    auto* device = deviceManager.getCurrentAudioDevice();
    Logger::writeToLog ("GALDREN: the audio device " + device->getName() + " (" + device->getTypeName() + ") runs again at " + String (roundToInt (device->getCurrentSampleRate())) + " Hz, " + String (device->getCurrentBufferSizeSamples()) + " samples.");
}

String DeviceReconnector::describeWantedDevice() const
{
    const auto& setup = wanted->setup;
    return (setup.outputDeviceName.isNotEmpty() ? setup.outputDeviceName : setup.inputDeviceName) + " (" + wanted->typeName + ")";
}
} // namespace juce::galdren_standalone
