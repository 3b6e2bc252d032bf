#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The standalone program's device rules. After every start, reset or settings change they steer
    a device manager towards the preferred (else an ASIO) driver type, valid device names, a
    standard buffer size, at most the wanted number of outputs and exactly one input channel,
    which is remembered per driver type and input device. Message thread. */
namespace juce::galdren_standalone
{
/** Applies the rules; returns the device manager's error text, empty on success. The settings may be null. */
String restoreAudioDeviceSetup (AudioDeviceManager&, PropertySet* settings, int numOutputChannels);

/** Reopens the open device with the first outputs up to the wanted number and the first input,
    as on a first start; returns the device manager's error text. Nothing without an open device. */
String resetAudioDeviceChannels (AudioDeviceManager&, int numOutputChannels);

/** Without an open device, tries every device that each driver type offers, the current type's
    first, until one opens with the first outputs and input (as a first start finds one); the
    preferred driver in the settings stays. Returns what it did in the program's words, empty
    when a device was open already or none offered opens. For a start where no one can choose. */
String openAnyOfferedDevice (AudioDeviceManager&, int numOutputChannels);

/** The manager's device while it is open, else null: a device that stopped by itself (a JACK
    server that went away) stays with the manager, closed. */
AudioIODevice* getOpenAudioDevice (const AudioDeviceManager&);

/** The first available device type whose name contains "ASIO", or empty. */
String findAsioDeviceTypeName (AudioDeviceManager&);

/** Those of 16, 32, ..., 2048 that the list holds, ascending, each once. */
Array<int> getSupportedStandardBufferSizes (const Array<int>& sizes);

String getPreferredDriverType (const PropertySet* settings);
void setPreferredDriverType (PropertySet* settings, const String& typeName);

/** The settings key under which the input channel of the current driver type and input device
    is remembered; empty without settings. */
String makeLastInputKey (AudioDeviceManager&, const PropertySet* settings);
String loadLastInputChannelName (AudioDeviceManager&, const PropertySet* settings);
void storeLastInputChannelName (AudioDeviceManager&, PropertySet* settings, const String& channelName);
} // namespace juce::galdren_standalone
