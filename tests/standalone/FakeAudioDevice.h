#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <mutex>
#include <vector>

/** A sound card without hardware for the device manager: fixed channel names, rates and buffer
    sizes. It accepts any requested buffer size above 0 (else its default) unless its driver
    insists on one, and calls back only when a test asks it to, from the test's own thread. */
struct FakeSoundCard
{
    juce::String name = "Fake Device";
    juce::StringArray inputChannels { "In 1", "In 2" };
    juce::StringArray outputChannels { "Out 1", "Out 2" };
    juce::Array<double> sampleRates { 44100.0, 48000.0 };
    juce::Array<int> bufferSizes { 64, 128, 256, 512 };
    int defaultBufferSize = 128;
    int fixedBufferSize = 0; // above 0: the driver runs at this size whatever is asked
};

class FakeAudioIODevice : public juce::AudioIODevice
{
public:
    FakeAudioIODevice (const juce::String& typeName, const FakeSoundCard& card);
    ~FakeAudioIODevice() override;

    juce::StringArray getOutputChannelNames() override { return card.outputChannels; }
    juce::StringArray getInputChannelNames() override { return card.inputChannels; }
    juce::Array<double> getAvailableSampleRates() override { return card.sampleRates; }
    juce::Array<int> getAvailableBufferSizes() override { return card.bufferSizes; }
    int getDefaultBufferSize() override { return card.defaultBufferSize; }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate, int bufferSize) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback*) override;
    void stop() override;
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Calls back once with `numSamples` (up to maxCallbackSamples) of the given input level on
        every active input; returns false when the device is not started or calls back no more.
        Any thread. */
    bool process (int numSamples, float inputLevel = 0.5f);

    /** The output of the last callback, channel by channel. */
    std::vector<std::vector<float>> lastOutput() const;

    /** Goes away as a JACK server that stops: the callback hears that the device stopped, and
        the device stays closed. Any thread. */
    void stopByItself();

    /** Goes away as an ALSA device whose thread ends: it calls back no more, without a word,
        and still says it is open. */
    void dieSilently();

    /** Goes away as JUCE's ALSA device whose thread leaves its loop on a failed read or write:
        it calls back no more and still says it is open and playing. */
    void stopCallingBack() { callbacksStopped = true; }

    /** Reports an error to its callback, as some drivers do when they fail. */
    void reportError (const juce::String& message);

    /** Runs at another buffer size from now on without a restart, as JACK does after
        jack_bufsize. */
    void resizeFromOutside (int newBufferSize) { bufferSize = newBufferSize; }

    /** How often it has been opened. */
    int getOpenCount() const noexcept { return openCount; }

    static constexpr int maxCallbackSamples = 8192;

private:
    FakeSoundCard card;
    std::atomic<bool> opened { false }, callbacksStopped { false };
    double sampleRate = 44100.0;
    int bufferSize = 0;
    int openCount = 0;
    juce::BigInteger activeInputs, activeOutputs;

    mutable std::mutex lock;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::AudioBuffer<float> inputs, outputs;
};

class FakeAudioIODeviceType : public juce::AudioIODeviceType
{
public:
    FakeAudioIODeviceType (const juce::String& typeName, std::vector<FakeSoundCard> devices, int defaultDevice = 0);

    void scanForDevices() override { ++scanCount; }
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool) const override { return defaultDevice; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    /** Plugs sound cards in or out: the type offers these from now on. */
    void setSoundCards (std::vector<FakeSoundCard> cards) { devices = std::move (cards); }

    int scanCount = 0;

private:
    std::vector<FakeSoundCard> devices;
    int defaultDevice;
};

/** The current device of a manager as the fake it is (null when none or another kind). */
inline FakeAudioIODevice* currentFakeDevice (juce::AudioDeviceManager& manager)
{
    return dynamic_cast<FakeAudioIODevice*> (manager.getCurrentAudioDevice());
}

/** The manager's fake device type of that name (null when none). */
inline FakeAudioIODeviceType* findFakeDeviceType (juce::AudioDeviceManager& manager, const juce::String& typeName = "Fake")
{
    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == typeName)
            return dynamic_cast<FakeAudioIODeviceType*> (type);

    return nullptr;
}
