// The holder's reconnector on fake sound cards that go away and come back. The tests run its
// attempts themselves (timerCallback) rather than waiting for its 1.5 s timer.

#include "standalone/HolderRig.h"

#include "standalone/RecordingFiles.h"
#include "standalone/StandaloneBanner.h"
#include "standalone/StandaloneSettingsKeys.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

#include <thread>

using namespace juce::galdren_standalone;

namespace
{
/** Collects what is written to the log (standard error without it) while it lives. */
struct LogCapture : juce::Logger
{
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::StringArray lines;
};

DeviceReconnector& reconnectorOf (HolderRig& rig)
{
    return rig.holder->deviceReconnector;
}

juce::String awaitedDevice (HolderRig& rig)
{
    return reconnectorOf (rig).missingDevice.toString();
}

bool deviceRuns (juce::AudioDeviceManager& manager)
{
    auto* device = manager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && device->isPlaying();
}

/** Waits until the device has run the processor again. */
bool soundRuns (HolderRig& rig)
{
    const auto before = rig.holder->processor->processedSampleCount.load();
    return rig.device().process (256) && rig.holder->processor->processedSampleCount.load() >= before + 256;
}

/** Watches the rig's callbacks from now on, as the program does (tests switch the watch off). */
DeviceCallbackWatch& watchCallbacks (HolderRig& rig)
{
    auto& watch = reconnectorOf (rig).callbackWatch;
    watch.setEnabled (true);
    reconnectorOf (rig).checkDevice();
    return watch;
}

/** The device calls back no more while it says it plays; the watch looks until the clock has
    passed its limit. */
void stopCallingBack (HolderRig& rig, UiClock::ScopedFake& clock)
{
    auto& watch = watchCallbacks (rig);
    rig.device().stopCallingBack();
    watch.check();
    clock.advanceMs (DeviceCallbackWatch::stallTimeoutMs);
    watch.check();
}

struct Loss
{
    const char* name;
    std::function<void (HolderRig&, UiClock::ScopedFake&)> goAway;
};

class DeviceGoingAway : public ::testing::TestWithParam<Loss>
{
protected:
    /** The device goes away live, its card unplugged; returns once the program waits for it. */
    bool loseTheDevice()
    {
        rig.goLive();
        if (! pumpPostedMessages())
            return false;

        before = rig.holder->deviceManager.getAudioDeviceSetup();
        GetParam().goAway (rig, clock);
        fakeType().setSoundCards ({});
        return pumpMessagesUntil ([this] { return awaitedDevice (rig).isNotEmpty(); });
    }

    FakeAudioIODeviceType& fakeType() { return *findFakeDeviceType (rig.holder->deviceManager); }

    UiClock::ScopedFake clock;
    LogCapture log;
    HolderRig rig;
    juce::AudioDeviceManager::AudioDeviceSetup before;
};

TEST (DeviceReconnector, RunsNoTimerWhileTheDeviceRuns)
{
    HolderRig rig;
    ASSERT_TRUE (pumpPostedMessages());

    EXPECT_FALSE (reconnectorOf (rig).checkDevice());
    EXPECT_FALSE (reconnectorOf (rig).isTimerRunning());
    EXPECT_EQ (awaitedDevice (rig), "");
}

TEST_P (DeviceGoingAway, IsAwaitedAndReopenedWithTheSameSetUpWhenItReturns)
{
    ASSERT_TRUE (loseTheDevice());
    EXPECT_EQ (awaitedDevice (rig), "Fake Device (Fake)");
    EXPECT_TRUE (reconnectorOf (rig).isTimerRunning());
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("Fake Device (Fake) is not running")) << log.lines.joinIntoString ("\n");

    reconnectorOf (rig).timerCallback(); // the card is still away
    EXPECT_FALSE (deviceRuns (rig.holder->deviceManager));
    EXPECT_TRUE (reconnectorOf (rig).isTimerRunning());

    fakeType().setSoundCards ({ HolderRig::defaultCard() });
    reconnectorOf (rig).timerCallback();

    ASSERT_TRUE (deviceRuns (rig.holder->deviceManager));
    EXPECT_TRUE (rig.holder->deviceManager.getAudioDeviceSetup() == before);
    EXPECT_FALSE (reconnectorOf (rig).isTimerRunning());
    EXPECT_EQ (awaitedDevice (rig), "");
    EXPECT_FALSE ((bool) rig.holder->shouldMuteInput.getValue());
    EXPECT_FALSE (rig.holder->muteInput.load());
    EXPECT_TRUE (soundRuns (rig));
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("Fake Device (Fake) runs again at 48000 Hz, 128 samples.")) << log.lines.joinIntoString ("\n");
}

TEST_P (DeviceGoingAway, EndsATakeWithItsFilesWholeAndRecRefusesMeanwhile)
{
    juce::String reported;
    rig.recorder().onRecordingError = [&reported] (const juce::String& text) { reported = text; };
    rig.goLive();
    ASSERT_EQ (rig.startTake(), "");
    rig.device().process (512);

    ASSERT_TRUE (loseTheDevice());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return reported.isNotEmpty() && ! (bool) rig.recorder().isRecording.getValue(); }));
    EXPECT_EQ (reported, "Recording stopped because the active audio device became unavailable.\nThe take (0.0 s) was kept in:\n" + rig.folder().getFullPathName());

    for (auto dry : { true, false })
    {
        const auto take = readWav (recordingFiles::getTakeFile (rig.folder(), 1, dry));
        EXPECT_TRUE (take.finished);
        EXPECT_EQ (take.length, 512);
    }

    EXPECT_EQ (rig.recorder().startRecording (rig.folder()), "No active audio device is available.");
}

// Quitting while the device is away keeps its set-up for the next start.
TEST_P (DeviceGoingAway, FailedAttemptsKeepTheSavedSetUp)
{
    ASSERT_TRUE (loseTheDevice());
    reconnectorOf (rig).timerCallback();
    reconnectorOf (rig).timerCallback();

    rig.holder.reset();
    const auto saved = rig.settings.getXmlValue (settingsKeys::audioSetup);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("audioOutputDeviceName"), "Fake Device");
    EXPECT_EQ (saved->getStringAttribute ("audioDeviceInChans"), "1");
    EXPECT_EQ (saved->getStringAttribute ("audioDeviceOutChans"), "11");
}

// A driver the user picks meanwhile is their choice: the program no longer waits for the old one.
TEST_P (DeviceGoingAway, AnotherDriverChosenMeanwhileEndsTheWait)
{
    rig.holder->deviceManager.addAudioDeviceType (std::make_unique<FakeAudioIODeviceType> ("Empty", std::vector<FakeSoundCard> {}));
    ASSERT_TRUE (loseTheDevice());

    rig.holder->deviceManager.setCurrentAudioDeviceType ("Empty", true);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return awaitedDevice (rig).isEmpty(); }));
    EXPECT_FALSE (reconnectorOf (rig).isTimerRunning());
}

INSTANTIATE_TEST_SUITE_P (Ways,
                          DeviceGoingAway,
                          ::testing::Values (Loss { "StopsOnItsOwnThread", [] (HolderRig& rig, UiClock::ScopedFake&) { std::thread ([&rig] { rig.device().stopByItself(); }).join(); } },
                                             Loss { "ReportsAnError", [] (HolderRig& rig, UiClock::ScopedFake&) { rig.device().reportError ("The device was unplugged."); } },
                                             Loss { "StopsCallingBack", stopCallingBack }),
                          [] (const auto& info) { return std::string (info.param.name); });

// JUCE's ALSA thread leaves its loop on a failed read or write and tells no one: the device
// still says it plays. The watch takes it for gone only once no callback has come for its whole
// limit, and shows the wait; a device that calls back, however rarely, is never taken for gone.
TEST (DeviceReconnector, TakesADeviceForGoneOnlyWhenItsCallbackHasStopped)
{
    UiClock::ScopedFake clock;
    LogCapture log;
    HolderRig rig;
    StandaloneContent::Banner banner (rig.holder->shouldMuteInput, rig.recorder().isRecording, reconnectorOf (rig).missingDevice);
    auto& watch = watchCallbacks (rig);
    ASSERT_TRUE (watch.isArmed());

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (soundRuns (rig));
        clock.advanceMs (DeviceCallbackWatch::stallTimeoutMs * 4);
        watch.check();
    }
    EXPECT_EQ (awaitedDevice (rig), "");

    rig.device().stopCallingBack();
    EXPECT_FALSE (soundRuns (rig));
    watch.check();
    clock.advanceMs (DeviceCallbackWatch::stallTimeoutMs - 1);
    watch.check();
    EXPECT_EQ (awaitedDevice (rig), "");
    EXPECT_TRUE (deviceRuns (rig.holder->deviceManager)) << "the device says it plays";

    clock.advanceMs (1);
    watch.check();
    EXPECT_EQ (awaitedDevice (rig), "Fake Device (Fake)");
    EXPECT_EQ (banner.getDeviceNotice(), juce::String (juce::CharPointer_UTF8 ("Waiting for Fake Device (Fake) to return\xe2\x80\xa6")));
    EXPECT_FALSE (watch.isArmed());
    EXPECT_TRUE (reconnectorOf (rig).isTimerRunning());
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("Fake Device (Fake) has stopped calling back")) << log.lines.joinIntoString ("\n");

    reconnectorOf (rig).timerCallback();
    ASSERT_TRUE (deviceRuns (rig.holder->deviceManager));
    EXPECT_TRUE (soundRuns (rig));
    EXPECT_TRUE (watch.isArmed());
    EXPECT_EQ (banner.getDeviceNotice(), "");
}

// The watch costs nothing while no device is meant to run.
TEST (DeviceReconnector, WatchesCallbacksOnlyWhileADeviceRuns)
{
    HolderRig rig;
    auto& watch = watchCallbacks (rig);
    EXPECT_TRUE (watch.isArmed());

    rig.holder->deviceManager.closeAudioDevice();
    EXPECT_FALSE (reconnectorOf (rig).checkDevice());
    EXPECT_FALSE (watch.isArmed());

    rig.holder->deviceManager.restartLastAudioDevice();
    reconnectorOf (rig).checkDevice();
    EXPECT_TRUE (watch.isArmed());

    watch.setEnabled (false);
    EXPECT_FALSE (watch.isArmed());
}

// Started while its sound card is away, the program waits for the saved set-up.
TEST (DeviceReconnector, AwaitsTheSavedSetUpThatDidNotOpenAtStart)
{
    juce::PropertySet saved;
    {
        HolderRig first;
        first.holder.reset();
        saved = first.settings;
    }

    HolderRig rig;
    rig.holder.reset();
    rig.settings.clear();
    rig.settings.addAllPropertiesFrom (saved);
    rig.holder = std::make_unique<HuxStandalonePluginHolder> (&rig.settings, nullptr, [] (juce::AudioDeviceManager& manager) {
        manager.addAudioDeviceType (std::make_unique<FakeAudioIODeviceType> ("Fake", std::vector<FakeSoundCard> {}));
    });
    restoreAudioDeviceSetup (rig.holder->deviceManager, &rig.settings, 2);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return awaitedDevice (rig) == "Fake Device (Fake)"; }));
    EXPECT_EQ (rig.holder->deviceManager.getCurrentAudioDevice(), nullptr);

    findFakeDeviceType (rig.holder->deviceManager)->setSoundCards ({ HolderRig::defaultCard() });
    reconnectorOf (rig).timerCallback();

    ASSERT_TRUE (deviceRuns (rig.holder->deviceManager));
    const auto setup = rig.holder->deviceManager.getAudioDeviceSetup();
    EXPECT_EQ (setup.sampleRate, 48000.0);
    EXPECT_EQ (setup.bufferSize, 128);
    EXPECT_EQ (setup.inputChannels.toString (2), "1");
    EXPECT_EQ (setup.outputChannels.toString (2), "11");
    EXPECT_EQ (awaitedDevice (rig), "");
}
} // namespace
