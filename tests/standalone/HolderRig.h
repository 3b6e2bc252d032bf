#pragma once

#include "standalone/FakeAudioDevice.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include "processor/ParameterIds.h"
#include "standalone/AudioDevicePreferences.h"
#include "standalone/HuxStandalonePluginHolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** A plug-in holder on a fake sound card (1 input, 2 outputs at 48 kHz, 128-sample blocks) with
    its settings, a temporary HOME and a recordings folder inside it. */
struct HolderRig
{
    explicit HolderRig (FakeDeviceSpec spec = defaultSpec())
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.bufferSize = 128;
        setup.sampleRate = 48000.0;
        setup.inputChannels.setBit (0);
        setup.useDefaultInputChannels = false;

        holder = std::make_unique<juce::galdren_standalone::HuxStandalonePluginHolder> (&settings, &setup, [spec] (juce::AudioDeviceManager& manager) {
            manager.addAudioDeviceType (std::make_unique<FakeAudioIODeviceType> ("Fake", std::vector<FakeDeviceSpec> { spec }));
        });
        juce::galdren_standalone::restoreAudioDeviceSetup (holder->deviceManager, &settings, 2);
    }

    static FakeDeviceSpec defaultSpec()
    {
        FakeDeviceSpec spec;
        spec.sampleRates = { 48000.0 };
        return spec;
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

/** A finished WAV file as its reader sees it. */
struct WavInfo
{
    bool valid = false;
    int channels = 0, bitsPerSample = 0;
    double sampleRate = 0;
    juce::int64 length = 0;
    float peak = 0;
};

inline WavInfo readWav (const juce::File& file)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};

    WavInfo info { true, (int) reader->numChannels, (int) reader->bitsPerSample, reader->sampleRate, reader->lengthInSamples, 0.0f };
    juce::AudioBuffer<float> samples ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&samples, 0, (int) reader->lengthInSamples, 0, true, true);
    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
        info.peak = juce::jmax (info.peak, samples.getMagnitude (channel, 0, samples.getNumSamples()));
    return info;
}
