// JUCE's JACK device when its server ends: the JACK library runs the shutdown notice on a thread
// of its own, which it may cancel at any moment, so the device's stop with the callbacks'
// audioDeviceStopped comes on the message thread (jack-shutdown-on-the-message-thread.patch).

#include "support/JackServer.h"
#include "support/MessagePump.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

#include <atomic>

namespace
{
/** Records where the device stopped it. */
struct StopRecorder : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int i = 0; i < numOutputs; ++i)
            juce::FloatVectorOperations::clear (outputs[i], numSamples);
        ++callbacks;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}

    void audioDeviceStopped() override
    {
        stoppedOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        stopped = true;
    }

    std::atomic<int> callbacks { 0 };
    std::atomic<bool> stopped { false }, stoppedOnMessageThread { false };
};

TEST (JackServerEnd, TheDeviceStopsOnTheMessageThread)
{
    JackServer jack;
    ASSERT_TRUE (jack.isReady()) << "jackd (Debian's jackd2) must run its dummy driver here";

    juce::AudioDeviceManager manager;
    manager.setCurrentAudioDeviceType ("JACK", true);
    ASSERT_EQ (manager.initialise (1, 2, nullptr, false), "");
    ASSERT_EQ (manager.getCurrentAudioDeviceType(), "JACK");

    StopRecorder recorder;
    manager.addAudioCallback (&recorder);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return recorder.callbacks.load() > 10; }));
    recorder.stopped = false;

    jack.stop();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return recorder.stopped.load(); }));
    EXPECT_TRUE (recorder.stoppedOnMessageThread.load());
    EXPECT_FALSE (manager.getCurrentAudioDevice()->isPlaying());

    manager.removeAudioCallback (&recorder);
}
} // namespace
