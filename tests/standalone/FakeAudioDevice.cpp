/*
 * Fakes a set of sound cards for tests: the type lists its cards by name and builds a device for
 * the one asked for, and the device opens on that card's channels, rates and buffer sizes. The
 * device has no thread of its own, so a test drives each block through process(), which fills the
 * active inputs with a level and hands them to the started callback. One mutex guards the callback
 * pointer in process, start, stop, dieSilently, reportError and lastOutput, so a test thread and
 * the message thread can both reach it. open must come before start, since start ignores a closed
 * device.
 */
#include "FakeAudioDevice.h"

FakeAudioIODevice::FakeAudioIODevice (const juce::String& typeName, const FakeSoundCard& soundCard)
    : juce::AudioIODevice (soundCard.name, typeName), card (soundCard)
{
}

FakeAudioIODevice::~FakeAudioIODevice()
{
    // Stops any running callback, so it hears audioDeviceStopped before the device goes away.
    close();
}

juce::String FakeAudioIODevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double rate, int size)
{
    // Reopening first stops the old callback, so open can be called again and again; openCount
    // counts each call.
    close();

    activeInputs = inputChannels;
    // Clears requested bits past the card's channels. With two inputs and bits 0 to 3 asked for,
    // setRange (2, 4 - 2 = 2) clears bits 2 and 3. jmax keeps the count at zero when the request
    // already fits.
    activeInputs.setRange (card.inputChannels.size(), juce::jmax (0, activeInputs.getHighestBit() + 1 - card.inputChannels.size()), false);
    activeOutputs = outputChannels;
    activeOutputs.setRange (card.outputChannels.size(), juce::jmax (0, activeOutputs.getHighestBit() + 1 - card.outputChannels.size()), false);
    // A rate of zero or less takes the card's first rate; a positive rate is not checked against
    // the list.
    sampleRate = rate > 0 ? rate : card.sampleRates.getFirst();
    // A fixed driver size wins over any request. With fixedBufferSize 256 and a request of 64 the
    // result is 256; with no fixed size, a request of 0 falls back to defaultBufferSize.
    bufferSize = card.fixedBufferSize > 0 ? card.fixedBufferSize : (size > 0 ? size : card.defaultBufferSize);

    // Buffers hold at least one channel and always maxCallbackSamples samples, so process never
    // resizes them.
    inputs.setSize (juce::jmax (1, activeInputs.countNumberOfSetBits()), maxCallbackSamples);
    outputs.setSize (juce::jmax (1, activeOutputs.countNumberOfSetBits()), maxCallbackSamples);
    opened = true;
    ++openCount;
    return {};
}

void FakeAudioIODevice::close()
{
    stop();
    opened = false;
}

void FakeAudioIODevice::start (juce::AudioIODeviceCallback* newCallback)
{
    // A closed device or a null callback leaves things as they are. The callback is told it is
    // about to start before it is stored, so process cannot reach it earlier.
    if (! opened || newCallback == nullptr)
        return;

    newCallback->audioDeviceAboutToStart (this);
    std::lock_guard<std::mutex> guard (lock);
    callback = newCallback;
}

void FakeAudioIODevice::stop()
{
    juce::AudioIODeviceCallback* previous = nullptr;
    {
        std::lock_guard<std::mutex> guard (lock);
        // The callback is taken out under the lock but told it stopped outside it, so a process
        // call running at the same time either finishes first or finds null.
        previous = std::exchange (callback, nullptr);
    }

    if (previous != nullptr)
        previous->audioDeviceStopped();
}

bool FakeAudioIODevice::process (int numSamples, float inputLevel)
{
    std::lock_guard<std::mutex> guard (lock);

    // After stopCallingBack the callback stays stored, so isPlaying stays true while blocks no
    // longer reach it.
    if (callback == nullptr || callbacksStopped)
        return false;

    // A request above the buffer size is cut down: 10000 becomes 8192.
    numSamples = juce::jmin (numSamples, maxCallbackSamples);
    const auto numInputs = activeInputs.countNumberOfSetBits();
    const auto numOutputs = activeOutputs.countNumberOfSetBits();

    for (int channel = 0; channel < numInputs; ++channel)
        juce::FloatVectorOperations::fill (inputs.getWritePointer (channel), inputLevel, numSamples);

    // Clearing first means that whatever the callback leaves unwritten reads back as silence in
    // lastOutput.
    outputs.clear();
    // Passes the counts of active channels, not the buffer's channel counts. With no active inputs
    // it passes 0, although the buffer keeps one channel.
    callback->audioDeviceIOCallbackWithContext (inputs.getArrayOfReadPointers(), numInputs, outputs.getArrayOfWritePointers(), numOutputs, numSamples, {});
    return true;
}

void FakeAudioIODevice::stopByItself()
{
    stop();
    // Unlike dieSilently, the callback hears audioDeviceStopped and isOpen turns false.
    opened = false;
}

void FakeAudioIODevice::dieSilently()
{
    std::lock_guard<std::mutex> guard (lock);
    // Drops the callback without telling it, so isPlaying turns false while isOpen stays true.
    callback = nullptr;
}

void FakeAudioIODevice::reportError (const juce::String& message)
{
    std::lock_guard<std::mutex> guard (lock);
    // The callback is called while the lock is held, so audioDeviceError must not call back into
    // stop, process or reportError on this device.
    if (callback != nullptr)
        callback->audioDeviceError (message);
}

std::vector<std::vector<float>> FakeAudioIODevice::lastOutput() const
{
    std::lock_guard<std::mutex> guard (lock);
    std::vector<std::vector<float>> result;

    // Each channel comes back at the buffer's full length, maxCallbackSamples, not at the length
    // of the last block; samples past that block are zero.
    for (int channel = 0; channel < activeOutputs.countNumberOfSetBits(); ++channel)
        result.emplace_back (outputs.getReadPointer (channel), outputs.getReadPointer (channel) + outputs.getNumSamples());

    return result;
}

FakeAudioIODeviceType::FakeAudioIODeviceType (const juce::String& typeName, std::vector<FakeSoundCard> soundCards, int defaultIndex)
    : juce::AudioIODeviceType (typeName), devices (std::move (soundCards)), defaultDevice (defaultIndex)
{
}

juce::StringArray FakeAudioIODeviceType::getDeviceNames (bool) const
{
    juce::StringArray names;
    for (const auto& device : devices)
        names.add (device.name);
    return names;
}

int FakeAudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    // Matches by name among the current cards, so a second card with the same name maps to the
    // first one's index; a null device gives -1.
    return device != nullptr ? getDeviceNames (false).indexOf (device->getName()) : -1;
}

juce::AudioIODevice* FakeAudioIODeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    // The output name wins; the input name is used only when the output name is empty.
    const auto& name = outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName;

    for (const auto& device : devices)
        if (device.name == name)
            return new FakeAudioIODevice (getTypeName(), device);

    // An unknown name, for example one whose card setSoundCards has since removed, gives null.
    return nullptr;
}
