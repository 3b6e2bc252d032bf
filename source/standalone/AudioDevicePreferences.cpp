/*
 * Steers a device manager through a fixed order: switch to the preferred or an ASIO driver type,
 * replace vanished device names with the type's defaults, pick a buffer size, trim the outputs and
 * settle on one input channel, then retry once with the remembered input if the device refused its
 * channel. Most steps reopen the device only when they changed something. The chosen input
 * channel's name is stored under a settings key hashed from the driver type and input device, so
 * later restores and resets of the same pair read back the same channel.
 */
#include "AudioDevicePreferences.h"

#include "StandaloneSettingsKeys.h"

namespace juce::galdren_standalone
{
namespace
{
constexpr int preferredBufferSize = 128;

bool isDeviceTypeAvailable (AudioDeviceManager& deviceManager, const String& typeName)
{
    for (auto* type : deviceManager.getAvailableDeviceTypes())
        if (type->getTypeName() == typeName)
            return true;

    return false;
}

/** The type's default device, or its first one when the default index is outside the list. */
String defaultDeviceName (AudioIODeviceType& type, const StringArray& names, bool forInput)
{
    const auto index = type.getDefaultDeviceIndex (forInput);
    // An empty name list yields an empty name, since StringArray's index operator returns an empty
    // string out of range.
    return isPositiveAndBelow (index, names.size()) ? names[index] : names[0];
}

bool isExactlyOneChannelBelow (const BigInteger& channels, int limit)
{
    // An empty set fails the count test; {2} with limit 2 fails because channel 2 does not exist.
    return channels.countNumberOfSetBits() == 1 && channels.getHighestBit() < limit;
}

// The first match wins: the device's running size if offered, then the setup's size if standard or
// offered, then 128, then the smallest standard size, then the current or setup size. With
// available {64, 96, 256}, current 0 and setup 96, the result is 96, offered though not standard;
// with setup 100 it is 64, because 128 is not offered.
int chooseBufferSize (AudioIODevice& device, int setupSize)
{
    const auto available = device.getAvailableBufferSizes();
    const auto standard = getSupportedStandardBufferSizes (available);
    const auto current = device.getCurrentBufferSizeSamples();

    if (current > 0 && available.contains (current))
        return current;
    if (standard.contains (setupSize))
        return setupSize;
    if (setupSize > 0 && available.contains (setupSize))
        return setupSize;
    if (standard.contains (preferredBufferSize))
        return preferredBufferSize;
    if (! standard.isEmpty())
        return standard.getFirst();
    if (current > 0)
        return current;
    return setupSize;
}

/** Removes channels at or above the device's count, then keeps between 1 and the wanted number. */
BigInteger limitOutputChannels (BigInteger channels, int available, int wanted)
{
    if (available <= 0)
        return {};

    // With channels {5}, 2 available and 2 wanted, bits 2..5 are cleared, leaving none, so the
    // next step fills {0, 1}.
    if (channels.getHighestBit() >= available)
        channels.setRange (available, channels.getHighestBit() + 1 - available, false);

    if (channels.isZero())
        channels.setRange (0, jmin (wanted, available), true);

    // The highest channels go first: {0, 1, 3} with 2 wanted keeps {0, 1}.
    while (channels.countNumberOfSetBits() > wanted)
        channels.clearBit (channels.getHighestBit());

    return channels;
}

int rememberedInputIndex (AudioDeviceManager& deviceManager, const PropertySet* settings, const StringArray& inputNames)
{
    const auto remembered = loadLastInputChannelName (deviceManager, settings);
    // A remembered name the device no longer lists gives indexOf -1, which is clamped to channel
    // 0.
    return remembered.isNotEmpty() ? jmax (0, inputNames.indexOf (remembered)) : 0;
}

int chooseInputChannel (AudioDeviceManager& deviceManager,
                        const PropertySet* settings,
                        AudioIODevice& device,
                        const BigInteger& setupInputs,
                        const StringArray& inputNames)
{
    // The device's single active input wins over the setup's, which wins over the remembered name;
    // zero or several channels fall through to the next rule.
    const auto active = device.getActiveInputChannels();

    if (isExactlyOneChannelBelow (active, inputNames.size()))
        return active.getHighestBit();

    if (isExactlyOneChannelBelow (setupInputs, inputNames.size()))
        return setupInputs.getHighestBit();

    return rememberedInputIndex (deviceManager, settings, inputNames);
}

BigInteger singleChannel (int index)
{
    BigInteger channels;
    channels.setBit (index);
    return channels;
}

/** Steps 1-3: switch to the preferred or ASIO type when it is not the current one. */
void switchToWantedDeviceType (AudioDeviceManager& deviceManager, PropertySet* settings)
{
    const auto preferred = getPreferredDriverType (settings);
    // A preferred type that is no longer available counts as none, so an ASIO type is tried
    // instead; with neither, the type stays as it is.
    auto wanted = preferred.isNotEmpty() && isDeviceTypeAvailable (deviceManager, preferred) ? preferred
                                                                                              : findAsioDeviceTypeName (deviceManager);

    if (wanted.isNotEmpty() && deviceManager.getCurrentAudioDeviceType() != wanted)
    {
        if (settings != nullptr)
            settings->removeValue (settingsKeys::audioSetup);

        deviceManager.setCurrentAudioDeviceType (wanted, true);
    }
}

/** Replaces device names that the type no longer offers by its defaults; true when any changed. */
bool settleDeviceNames (AudioIODeviceType& type, AudioDeviceManager::AudioDeviceSetup& setup)
{
    const auto outputNames = type.getDeviceNames (false);
    const auto separate = type.hasSeparateInputsAndOutputs();
    const auto inputNames = separate ? type.getDeviceNames (true) : outputNames;
    // Kept to tell whether any name changed, so the caller reopens the device only then.
    const auto previous = setup;

    if (setup.outputDeviceName.isEmpty() || ! outputNames.contains (setup.outputDeviceName))
        setup.outputDeviceName = defaultDeviceName (type, outputNames, false);

    if (! separate)
        setup.inputDeviceName = setup.outputDeviceName;
    else if (setup.inputDeviceName.isEmpty() || ! inputNames.contains (setup.inputDeviceName))
        setup.inputDeviceName = defaultDeviceName (type, inputNames, true);

    return setup.outputDeviceName != previous.outputDeviceName || setup.inputDeviceName != previous.inputDeviceName;
}
} // namespace

String restoreAudioDeviceSetup (AudioDeviceManager& deviceManager, PropertySet* settings, int numOutputChannels)
{
    switchToWantedDeviceType (deviceManager, settings);

    auto* type = deviceManager.getCurrentDeviceTypeObject();
    if (type == nullptr)
        return {};

    // Rescanned so the names are compared against the devices offered now.
    type->scanForDevices();
    auto setup = deviceManager.getAudioDeviceSetup();

    if (settleDeviceNames (*type, setup))
    {
        // Applied at once so the device fetched below matches the settled names; the setup is
        // re-read so later comparisons start from what the manager holds.
        const auto error = deviceManager.setAudioDeviceSetup (setup, true);
        if (error.isNotEmpty())
            return error;

        setup = deviceManager.getAudioDeviceSetup();
    }

    auto* device = getOpenAudioDevice (deviceManager);
    if (device == nullptr)
        return {};

    // A driver may change its size without telling the manager (JACK): a device that already
    // runs at the wanted size is not restarted, which would drop its connections.
    if (const auto bufferSize = chooseBufferSize (*device, setup.bufferSize); bufferSize != setup.bufferSize && bufferSize != device->getCurrentBufferSizeSamples())
    {
        setup.bufferSize = bufferSize;
        const auto error = deviceManager.setAudioDeviceSetup (setup, true);
        if (error.isNotEmpty())
            return error;

        setup = deviceManager.getAudioDeviceSetup();
        device = getOpenAudioDevice (deviceManager);
        if (device == nullptr)
            return {};
    }

    const auto previous = setup;
    // jmax keeps at least one output even when zero or fewer are asked for.
    setup.outputChannels = limitOutputChannels (setup.outputChannels, device->getOutputChannelNames().size(), jmax (1, numOutputChannels));
    // Explicit channel lists from here on, so the manager keeps these channels instead of its
    // defaults.
    setup.useDefaultOutputChannels = false;

    const auto inputNames = device->getInputChannelNames();
    if (inputNames.isEmpty())
    {
        setup.inputChannels.clear();
    }
    else
    {
        // Inputs beyond the device's list are cleared first, so a setup naming channel 8 on a
        // 2-input device counts as naming none and falls to the active or remembered channel.
        auto inputs = setup.inputChannels;
        if (inputs.getHighestBit() >= inputNames.size())
            inputs.setRange (inputNames.size(), inputs.getHighestBit() + 1 - inputNames.size(), false);

        const auto channel = chooseInputChannel (deviceManager, settings, *device, inputs, inputNames);
        setup.inputChannels = singleChannel (channel);
        // The name, not the index, is remembered, so the lookup by name still finds it if the
        // device lists its channels in another order.
        storeLastInputChannelName (deviceManager, settings, inputNames[channel]);
    }
    setup.useDefaultInputChannels = false;

    // A device whose channels already match and that used no default channels is left running.
    if (setup.outputChannels != previous.outputChannels || setup.inputChannels != previous.inputChannels
        || previous.useDefaultOutputChannels || previous.useDefaultInputChannels)
    {
        const auto error = deviceManager.setAudioDeviceSetup (setup, true);
        if (error.isNotEmpty())
            return error;
    }

    // The device may have refused the channel; fall back once to the remembered one.
    device = getOpenAudioDevice (deviceManager);
    if (device == nullptr)
        return {};

    const auto openInputNames = device->getInputChannelNames();
    // Done when the device has no inputs or kept exactly one valid input.
    if (openInputNames.isEmpty() || isExactlyOneChannelBelow (device->getActiveInputChannels(), openInputNames.size()))
        return {};

    auto fallback = deviceManager.getAudioDeviceSetup();
    // One retry only: whatever the manager answers for the remembered channel is returned.
    const auto channel = rememberedInputIndex (deviceManager, settings, openInputNames);
    fallback.inputChannels = singleChannel (channel);
    fallback.useDefaultInputChannels = false;
    storeLastInputChannelName (deviceManager, settings, openInputNames[channel]);
    return deviceManager.setAudioDeviceSetup (fallback, true);
}

String resetAudioDeviceChannels (AudioDeviceManager& deviceManager, int numOutputChannels)
{
    auto* device = getOpenAudioDevice (deviceManager);
    if (device == nullptr)
        return {};

    auto setup = deviceManager.getAudioDeviceSetup();
    // An empty set makes limitOutputChannels take the first min (wanted, available) outputs: {0,
    // 1} for stereo on an 8-output device.
    setup.outputChannels = limitOutputChannels ({}, device->getOutputChannelNames().size(), jmax (1, numOutputChannels));
    setup.inputChannels = device->getInputChannelNames().isEmpty() ? BigInteger() : singleChannel (0);
    setup.useDefaultOutputChannels = false;
    setup.useDefaultInputChannels = false;
    return deviceManager.setAudioDeviceSetup (setup, true);
}

String openAnyOfferedDevice (AudioDeviceManager& deviceManager, int numOutputChannels)
{
    if (getOpenAudioDevice (deviceManager) != nullptr)
        return {};

    // The current type goes to the front; the other types follow in the manager's order.
    const auto chosenType = deviceManager.getCurrentAudioDeviceType();
    Array<AudioIODeviceType*> types;
    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() == chosenType)
            types.insert (0, type);
        else
            types.add (type);
    }

    for (auto* type : types)
    {
        type->scanForDevices();
        const auto inputNames = type->getDeviceNames (true);

        for (const auto& name : type->getDeviceNames (false))
        {
            if (deviceManager.getCurrentAudioDeviceType() != type->getTypeName())
                deviceManager.setCurrentAudioDeviceType (type->getTypeName(), false);

            AudioDeviceManager::AudioDeviceSetup setup;
            setup.outputDeviceName = name;
            // For a type with separate inputs and outputs, an empty input list leaves the input
            // empty; otherwise the type's default input is used.
            setup.inputDeviceName = ! type->hasSeparateInputsAndOutputs() ? name
                                    : inputNames.isEmpty()                 ? String()
                                                                           : defaultDeviceName (*type, inputNames, true);

            // An empty error text is not enough: the device must also be open.
            if (deviceManager.setAudioDeviceSetup (setup, true).isEmpty() && getOpenAudioDevice (deviceManager) != nullptr)
            {
                // The device found starts with the first outputs and first input; the reset's
                // error text is not used, so the message below reports the device that opened.
                resetAudioDeviceChannels (deviceManager, numOutputChannels);
                const auto chosen = chosenType.isNotEmpty() ? chosenType + ", the driver in the settings," : String ("The driver in the settings");
                return "GALDREN: " + chosen + " opened no device; " + name + " (" + type->getTypeName() + ") did.";
            }
        }
    }

    return {};
}

AudioIODevice* getOpenAudioDevice (const AudioDeviceManager& deviceManager)
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() ? device : nullptr;
}

String findAsioDeviceTypeName (AudioDeviceManager& deviceManager)
{
    for (auto* type : deviceManager.getAvailableDeviceTypes())
        if (type->getTypeName().contains ("ASIO"))
            return type->getTypeName();

    return {};
}

Array<int> getSupportedStandardBufferSizes (const Array<int>& sizes)
{
    Array<int> supported;

    for (auto size : { 16, 32, 64, 128, 256, 512, 1024, 2048 })
        if (sizes.contains (size))
            supported.add (size);

    return supported;
}

String getPreferredDriverType (const PropertySet* settings)
{
    return settings != nullptr ? settings->getValue (settingsKeys::preferredDriverType) : String();
}

void setPreferredDriverType (PropertySet* settings, const String& typeName)
{
    if (settings != nullptr)
        settings->setValue (settingsKeys::preferredDriverType, typeName);
}

String makeLastInputKey (AudioDeviceManager& deviceManager, const PropertySet* settings)
{
    if (settings == nullptr)
        return {};

    // The key joins the driver type, a bar and the input device name and hashes them into a 64-bit
    // hex suffix, so each pair keeps its own channel; without an input device name, the current
    // device's name and then the output device name stand in.
    const auto setup = deviceManager.getAudioDeviceSetup();
    auto deviceName = setup.inputDeviceName;

    if (deviceName.isEmpty())
    {
        if (auto* device = deviceManager.getCurrentAudioDevice())
            deviceName = device->getName();
        else
            deviceName = setup.outputDeviceName;
    }

    const auto text = deviceManager.getCurrentAudioDeviceType() + "|" + deviceName;
    return settingsKeys::lastInputPrefix + String::toHexString (text.hashCode64());
}

String loadLastInputChannelName (AudioDeviceManager& deviceManager, const PropertySet* settings)
{
    const auto key = makeLastInputKey (deviceManager, settings);
    // The settings are non-null whenever the key is non-empty, since makeLastInputKey returns
    // empty without settings.
    return key.isNotEmpty() ? settings->getValue (key) : String();
}

void storeLastInputChannelName (AudioDeviceManager& deviceManager, PropertySet* settings, const String& channelName)
{
    if (const auto key = makeLastInputKey (deviceManager, settings); key.isNotEmpty())
        settings->setValue (key, channelName);
}
} // namespace juce::galdren_standalone
