#pragma once

#include "standalone/FakeAudioDevice.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"
#include "support/WavFiles.h"

#include "processor/ParameterIds.h"
#include "standalone/AudioDevicePreferences.h"
#include "standalone/HuxStandalonePluginHolder.h"

/** A plug-in holder on a fake sound card (1 input, 2 outputs at 48 kHz, 128-sample blocks) with
    its settings, a temporary HOME and a recordings folder inside it. */
struct HolderRig
{
    explicit HolderRig (FakeSoundCard card = defaultCard())
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.bufferSize = 128;
        setup.sampleRate = 48000.0;
        setup.inputChannels.setBit (0);
        setup.useDefaultInputChannels = false;

        holder = std::make_unique<juce::galdren_standalone::HuxStandalonePluginHolder> (&settings, &setup, [card] (juce::AudioDeviceManager& manager) {
            manager.addAudioDeviceType (std::make_unique<FakeAudioIODeviceType> ("Fake", std::vector<FakeSoundCard> { card }));
        });

        // The fake card calls back only when a test asks: the watch would take it for one that stopped.
        holder->deviceReconnector.callbackWatch.setEnabled (false);
        juce::galdren_standalone::restoreAudioDeviceSetup (holder->deviceManager, &settings, 2);
    }

    static FakeSoundCard defaultCard()
    {
        FakeSoundCard card;
        card.sampleRates = { 48000.0 };
        return card;
    }

    FakeAudioIODevice& device() { return *currentFakeDevice (holder->deviceManager); }
    juce::galdren_standalone::TakeRecorder& recorder() { return holder->recorder; }

    void goLive()
    {
        holder->shouldMuteInput = false;
        pumpMessagesUntil ([this] { return ! holder->muteInput.load(); });
    }

    bool safeModeOn() const
    {
        return holder->processor->valueTreeState.getRawParameterValue (ParameterIds::safeMode)->load() > 0.5f;
    }

    void setSafeMode (bool on)
    {
        holder->processor->valueTreeState.getParameter (ParameterIds::safeMode)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    /** Starts a take into the recordings folder and waits until the interface sees it running. */
    juce::String startTake()
    {
        const auto error = recorder().startRecording (folder());
        if (error.isEmpty())
            pumpMessagesUntil ([this] { return (bool) recorder().isRecording.getValue(); });
        return error;
    }

    juce::File folder() const { return home.getFolder().getChildFile ("Recordings"); }

    TemporaryHome home;
    juce::PropertySet settings;
    std::unique_ptr<juce::galdren_standalone::HuxStandalonePluginHolder> holder;
};
