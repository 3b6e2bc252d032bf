#pragma once

#include "standalone/AudioDevicePreferences.h"
#include "standalone/HuxStandalonePluginHolder.h"

#include <gtest/gtest.h>

/** A plug-in holder on the test's JACK server, opened as the program opens it: JACK preferred,
    the 128-sample set-up with input 0, then the device rules. */
inline std::unique_ptr<juce::galdren_standalone::HuxStandalonePluginHolder> makeHolderOnJack (juce::PropertySet& settings)
{
    using namespace juce::galdren_standalone;

    setPreferredDriverType (&settings, "JACK");
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.bufferSize = 128;
    setup.inputChannels.setBit (0);
    setup.useDefaultInputChannels = false;

    auto holder = std::make_unique<HuxStandalonePluginHolder> (&settings, &setup);
    EXPECT_EQ (restoreAudioDeviceSetup (holder->deviceManager, &settings, 2), "");
    EXPECT_EQ (holder->deviceManager.getCurrentAudioDeviceType(), "JACK");
    return holder;
}
