/*
 * Tests how takes are numbered and claimed on disk, and how TakeRecorder behaves when driven
 * through HolderRig. The recordingFiles tests fill a temporary folder with files and folders, then
 * check that findFreeRecordingNumber and claimTakeFiles agree on the first free number. One test
 * has another program take a file between the scan and the claim. The TakeRecorder tests make the
 * rig live, start a take and feed blocks through device().process. They then stop the take, or
 * make it fail, and read the DI file (mono) and the Amp file (stereo) back with readWav.
 * Throughout, they check that the limiter (safe mode) is forced on during a take and restored
 * afterwards.
 */
#include "standalone/HolderRig.h"

#include "support/AllocationCounter.h"

#include "standalone/RecordingFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace juce::galdren_standalone;

namespace
{
// A true dry flag gives the DI file of take n; false gives the Amp file.
juce::File takeFile (const juce::File& folder, int n, bool dry)
{
    return recordingFiles::getTakeFile (folder, n, dry);
}

struct NumberCase
{
    const char* name;
    // Only the first character is checked: 'd' makes a folder and anything else a file.
    std::vector<std::string> existing; // "f:<name>" a file, "d:<name>" a folder
    int expected;
};

class RecordingNumber : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P (RecordingNumber, SkipsEveryNameThatIsTaken)
{
    TemporaryHome home;
    const auto folder = home.getFolder();

    for (const auto& entry : GetParam().existing)
    {
        // substr (2) drops the two-character marker, such as "f:", and keeps the name.
        const auto file = folder.getChildFile (juce::String (entry.substr (2)));
        if (entry[0] == 'd')
            file.createDirectory();
        else
            file.replaceWithText ("x");
    }

    EXPECT_EQ (recordingFiles::findFreeRecordingNumber (folder), GetParam().expected);

    // The scan is run again rather than reused. Nothing has changed since, so it must return the
    // same number, and the claim must create both files of that take.
    const auto claim = recordingFiles::claimTakeFiles (folder, recordingFiles::findFreeRecordingNumber (folder));
    EXPECT_EQ (claim.takeNumber, GetParam().expected);
    EXPECT_EQ (claim.error, "");
    EXPECT_EQ (claim.dryInput, takeFile (folder, GetParam().expected, true));
    EXPECT_TRUE (claim.dryInput.existsAsFile());
    EXPECT_TRUE (claim.amp.existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (Folders,
                          RecordingNumber,
                          ::testing::Values (NumberCase { "EmptyFolder", {}, 1 },
                                             NumberCase { "OnlyDiOfTakeOne", { "f:GALDREN Rec 1 DI.wav" }, 2 },
                                             NumberCase { "GapIsFilledFirst", { "f:GALDREN Rec 1 DI.wav", "f:GALDREN Rec 1 Amp.wav", "f:GALDREN Rec 3 Amp.wav" }, 2 },
                                             NumberCase { "FolderNamedLikeATakeFile", { "d:GALDREN Rec 1 DI.wav" }, 2 },
                                             NumberCase { "OtherNamesDoNotCount", { "f:GALDREN Rec 1 DI.aif", "f:galdren rec 2 DI.wav" }, 1 }),
                          [] (const auto& info) { return std::string (info.param.name); });

// The claim finds take 1's Amp file already present, so it moves on to take 2. It removes the DI
// file it had just made for take 1 and leaves the other program's file untouched.
TEST (RecordingFiles, ATakeClaimedByAnotherInstanceMeanwhileIsSkipped)
{
    TemporaryHome home;
    const auto folder = home.getFolder();
    ASSERT_EQ (recordingFiles::findFreeRecordingNumber (folder), 1);

    // Another program creates take 1's Amp file after our scan.
    takeFile (folder, 1, false).replaceWithText ("theirs");
    const auto claim = recordingFiles::claimTakeFiles (folder, 1);

    EXPECT_EQ (claim.takeNumber, 2);
    EXPECT_EQ (takeFile (folder, 1, false).loadFileAsString(), "theirs");
    EXPECT_FALSE (takeFile (folder, 1, true).exists()); // our half-claim of take 1 is gone
    EXPECT_TRUE (takeFile (folder, 2, true).existsAsFile());
}

TEST (TakeRecorder, RefusalsExplainThemselvesAndLeaveTheLimiterAlone)
{
    struct Case
    {
        const char* name;
        std::function<void (HolderRig&)> arrange;
        std::function<juce::File (HolderRig&)> folder;
        juce::String expected;
        // Most cases use the default card. The input-less case replaces it.
        FakeSoundCard device = HolderRig::defaultCard();
    };

    const auto recordings = [] (HolderRig& rig) { return rig.folder(); };
    const auto live = [] (HolderRig& rig) { rig.goLive(); };
    auto inputless = HolderRig::defaultCard();
    inputless.inputChannels.clear();

    // The muted case does nothing in its setup, so the rig never goes live.
    const Case cases[] = {
        { "muted", [] (HolderRig&) {}, recordings, "Input is muted. Switch to LIVE before recording." },
        { "no folder", live, [] (HolderRig&) { return juce::File(); }, "Choose a recordings folder first." },
        { "folder cannot be made", [] (HolderRig& rig) {
             rig.goLive();
             // A plain file named "plain" means "plain/Recordings" cannot be created beneath it.
             rig.home.getFolder().getChildFile ("plain").replaceWithText ("x"); },
          [] (HolderRig& rig) { return rig.home.getFolder().getChildFile ("plain/Recordings"); },
          "Couldn't create the recordings folder.\nA file has the folder's name." },
        { "no device", [] (HolderRig& rig) {
             rig.goLive();
             rig.holder->deviceManager.closeAudioDevice(); },
          recordings,
          "No active audio device is available." },
        { "device no longer calls back", [] (HolderRig& rig) {
             rig.goLive();
             // The device stays open but stops calling back. The expected message is the same as
             // when no device is open at all.
             rig.device().dieSilently(); },
          recordings,
          "No active audio device is available." },
        { "no input channel", live, recordings, "No usable input channel is active.", inputless },
    };

    for (const auto& c : cases)
    {
        // Each refusal runs with the limiter both off and on, and must leave it as it was.
        for (bool safeModeBefore : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (safeModeBefore ? ", limiter on" : ", limiter off"));
            // A fresh rig per run, so no case inherits another's folder, device or state.
            HolderRig rig (c.device);
            rig.setSafeMode (safeModeBefore);
            c.arrange (rig);

            EXPECT_EQ (rig.recorder().startRecording (c.folder (rig)), c.expected);
            EXPECT_FALSE (rig.recorder().isTakeRunning());
            EXPECT_EQ (rig.safeModeOn(), safeModeBefore);
        }
    }
}

TEST (TakeRecorder, ATakeRecordsInputAndOutputWithTheLimiterOnAndRestoresIt)
{
    for (bool safeModeBefore : { false, true })
    {
        SCOPED_TRACE (safeModeBefore);
        HolderRig rig;
        rig.goLive();
        rig.setSafeMode (safeModeBefore);

        int finished = 0;
        rig.recorder().onRecordingFinished = [&finished] (int n) { finished = n; };
        ASSERT_EQ (rig.startTake(), "");
        // Safe mode is on during the take whatever it was before.
        EXPECT_TRUE (rig.safeModeOn());

        for (int block = 0; block < 50; ++block)
            ASSERT_TRUE (rig.device().process (128));

        rig.recorder().stopRecording (true, {});
        EXPECT_TRUE (pumpMessagesUntil ([&] { return finished == 1; }));
        EXPECT_FALSE ((bool) rig.recorder().isRecording.getValue());
        EXPECT_EQ (rig.safeModeOn(), safeModeBefore);

        const auto dry = readWav (takeFile (rig.folder(), 1, true));
        const auto wet = readWav (takeFile (rig.folder(), 1, false));
        ASSERT_TRUE (dry.finished && wet.finished);
        EXPECT_EQ (dry.channels, 1);
        EXPECT_EQ (wet.channels, 2);
        EXPECT_EQ (dry.bitsPerSample, 24);
        EXPECT_EQ (dry.sampleRate, 48000.0);
        // 50 blocks of 128 give 6400 samples, and both files must hold all of them.
        EXPECT_EQ (dry.length, 50 * 128);
        EXPECT_EQ (wet.length, 50 * 128);
        EXPECT_NEAR (dry.peak, 0.5f, 1.0e-4f);
    }
}

// A device may call back with more samples than it announced, which the processor and the
// recorder's scratch were sized for. Nothing may allocate, and every sample must reach the files.
TEST (TakeRecorder, CallbacksLongerThanAnnouncedAreRecordedWholeWithoutAllocating)
{
    for (bool muted : { false, true })
    {
        SCOPED_TRACE (muted ? "muted during the callbacks" : "live");
        HolderRig rig;
        rig.goLive();
        ASSERT_EQ (rig.startTake(), "");
        rig.holder->shouldMuteInput = muted; // the player's input only; the take goes on
        // The atomic muteInput only follows shouldMuteInput once messages have been handled, so
        // the test waits for it before timing anything.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.holder->muteInput.load() == muted; }));

        // Warm up the processor. JUCE's device manager, which calls the holder, grows a buffer of
        // its own once on the first longer block.
        for (int block = 0; block < 8; ++block)
            rig.device().process (block == 7 ? 4 * 128 : 128);

        // Allocations are counted only over the 20 long blocks, after the one-off buffer growth
        // during warm-up.
        std::size_t allocations = 0;
        {
            ScopedAllocationCount count;
            for (int block = 0; block < 20; ++block)
                rig.device().process (4 * 128);
            allocations = count.count();
        }
        EXPECT_EQ (allocations, 0u);

        for (const auto& channel : rig.device().lastOutput())
            for (float sample : channel)
                ASSERT_TRUE (std::isfinite (sample));

        rig.recorder().stopRecording (true, {});
        // Seven warm-up blocks of 128, then block 7 and the 20 counted blocks at 512 each: 896 +
        // 10752 = 11648 samples.
        EXPECT_EQ (readWav (takeFile (rig.folder(), 1, true)).length, 7 * 128 + 21 * 512);
        EXPECT_EQ (readWav (takeFile (rig.folder(), 1, false)).length, 7 * 128 + 21 * 512);
    }
}

// A writer that cannot keep up drops blocks; the take must not then be reported as saved.
TEST (TakeRecorder, AStalledWriterEndsTheTakeWithAnError)
{
    // Blocks the writer thread. Its first slice sets the flag, then waits until the test signals
    // release.
    struct Staller : juce::TimeSliceClient
    {
        int useTimeSlice() override
        {
            stalled = true;
            release.wait (-1);
            return -1; // removed once released
        }

        std::atomic<bool> stalled { false };
        juce::WaitableEvent release;
    };

    HolderRig rig;
    rig.goLive();
    juce::String reported;
    int finished = 0;
    rig.recorder().onRecordingError = [&reported] (const juce::String& text) { reported = text; };
    rig.recorder().onRecordingFinished = [&finished] (int n) { finished = n; };
    ASSERT_EQ (rig.startTake(), "");

    Staller staller;
    rig.recorder().getWriterThread().addTimeSliceClient (&staller);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return staller.stalled.load(); }));

    // One second at 48 kHz against a queue of 32768 samples.
    for (int block = 0; block < 375; ++block)
        rig.device().process (128);

    staller.release.signal();
    // The client is removed so the writer thread does not call it again once it has returned.
    rig.recorder().getWriterThread().removeTimeSliceClient (&staller);
    rig.recorder().stopRecording (true, {});

    ASSERT_TRUE (pumpMessagesUntil ([&] { return reported.isNotEmpty(); }));
    // 375 blocks of 128 (48000 samples) overflow the 32768-sample queue while the writer is
    // stalled. The take is still saved, but it must report the dropped audio instead of counting
    // as finished.
    EXPECT_TRUE (reported.startsWith ("Recording 1 was saved, but ")) << reported;
    EXPECT_TRUE (reported.endsWith (" s of audio could not be written in time.")) << reported;
    EXPECT_EQ (finished, 0);
    EXPECT_FALSE (rig.safeModeOn());
    EXPECT_TRUE (readWav (takeFile (rig.folder(), 1, true)).finished);
    // Even with blocks dropped, the two files end up the same length.
    EXPECT_EQ (readWav (takeFile (rig.folder(), 1, true)).length, readWav (takeFile (rig.folder(), 1, false)).length);
}

TEST (TakeRecorder, EndsWhenTheDeviceStops)
{
    HolderRig rig;
    rig.goLive();
    juce::String reported;
    rig.recorder().onRecordingError = [&reported] (const juce::String& text) { reported = text; };
    ASSERT_EQ (rig.startTake(), "");
    rig.device().process (128);

    rig.holder->deviceManager.closeAudioDevice();

    // The take ends as soon as the device closes. Only the error text arrives later through the
    // message queue.
    EXPECT_FALSE (rig.recorder().isTakeRunning());
    EXPECT_FALSE (rig.safeModeOn());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return reported.isNotEmpty(); }));
    // A single block of 128 samples is 0.0 s at one decimal place.
    EXPECT_EQ (reported, "Recording stopped because the active audio device became unavailable.\nThe take (0.0 s) was kept in:\n" + rig.folder().getFullPathName());
    EXPECT_EQ (readWav (takeFile (rig.folder(), 1, true)).length, 128);
}

// Run under the thread sanitizer: takes start and stop while the device calls back.
TEST (TakeRecorder, StartAndStopWhileTheDeviceCallsBack)
{
    HolderRig rig;
    rig.goLive();

    std::atomic<bool> running { true };
    std::thread audio ([&] {
        while (running.load())
            rig.device().process (128);
    });

    for (int take = 1; take <= 100; ++take)
    {
        ASSERT_EQ (rig.recorder().startRecording (rig.folder()), "");
        // The yield lets the audio thread run callbacks between start and stop, so some takes
        // catch blocks in flight.
        std::this_thread::yield();
        rig.recorder().stopRecording (true, {});
    }

    running = false;
    audio.join();

    EXPECT_FALSE (rig.safeModeOn());
    EXPECT_TRUE (readWav (takeFile (rig.folder(), 100, false)).finished);
    // Exactly 100 takes were numbered, one per start, with no extra file claimed.
    EXPECT_FALSE (takeFile (rig.folder(), 101, true).exists());

    // For re-amping, each take's two files start and end on the same sample.
    for (int take = 1; take <= 100; ++take)
        EXPECT_EQ (readWav (takeFile (rig.folder(), take, true)).length, readWav (takeFile (rig.folder(), take, false)).length) << "take " << take;
}
} // namespace
