// Takes whose files cannot be written: a full disk (a file size limit, as the kernel enforces it
// for one process), a recordings folder deleted during the take, a lost device, and a program
// killed in the middle of a take. What stays on disk must read back whole, and the player is
// told what happened and what was kept.

#include "standalone/HolderRig.h"

#include "standalone/RecordingFiles.h"
#include "support/ChildProgram.h"
#include "support/ScopedFileSizeLimit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace juce::galdren_standalone;

namespace
{
constexpr int blockSize = 128;
constexpr double sampleRate = 48000.0;
constexpr int bytesPerSample = 3;

/** The dry input of block n: a level that is never 0, so that a sample the file does not hold
    (read back as 0) cannot pass for one it does. */
float levelOfBlock (int block)
{
    return 0.1f + 0.8f * (float) ((block * 37) % 64) / 64.0f;
}

/** The size of a file by a descriptor opened on it, which still tells after the file is
    deleted or moved. */
class FileWatch
{
public:
    explicit FileWatch (const juce::File& file) : fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC)) {}
    ~FileWatch()
    {
        if (fd >= 0)
            ::close (fd);
    }

    juce::int64 size() const
    {
        struct stat info {};
        return fd >= 0 && ::fstat (fd, &info) == 0 ? (juce::int64) info.st_size : -1;
    }

private:
    int fd;
};

/** Plays `blocks` blocks of the input pattern from block `first` on, in pieces the writer's
    queue can hold: after each piece it waits until the writer has put the input into the DI
    file, or the take has ended (it stops playing when neither happens). Returns the block after the last played. */
int playInput (HolderRig& rig, const FileWatch& dryInput, int first, int blocks)
{
    constexpr int piece = 64; // 8192 samples, a quarter of the queue

    for (int block = first; block < first + blocks && rig.recorder().isTakeRunning();)
    {
        for (const auto end = juce::jmin (block + piece, first + blocks); block < end; ++block)
            rig.device().process (blockSize, levelOfBlock (block));

        const auto written = (juce::int64) block * blockSize * bytesPerSample;
        if (! pumpMessagesUntil ([&] { return ! rig.recorder().isTakeRunning() || dryInput.size() >= written; }))
            break; // the DI file stopped growing while the take still runs
    }

    return first + blocks;
}

struct TakeOnDisk
{
    WavInfo info;
    juce::int64 fileSize = 0;

    /** The audio the header claims lies in the file after a header of at least 44 bytes. */
    bool headerMatchesData() const
    {
        return info.valid && fileSize >= 44 + info.length * info.channels * bytesPerSample;
    }
};

TakeOnDisk readTake (const juce::File& file)
{
    return { readWav (file), file.getSize() };
}

/** Whether every sample of the DI file is the input pattern's. */
bool dryInputIsThePattern (const juce::File& file)
{
    auto stream = file.createInputStream();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (stream != nullptr ? format.createReaderFor (stream.release(), true) : nullptr);
    if (reader == nullptr)
        return false;

    juce::AudioBuffer<float> samples (1, (int) reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, false);

    for (int i = 0; i < samples.getNumSamples(); ++i)
        if (std::abs (samples.getSample (0, i) - levelOfBlock (i / blockSize)) > 1.0e-5f)
            return false;

    return true;
}

juce::String secondsText (juce::int64 samples)
{
    return juce::String ((double) samples / sampleRate, 1) + " s";
}

class TakeRecorderFailure : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.goLive();
        rig.recorder().onRecordingError = [this] (const juce::String& text) { reported = text; };
        rig.recorder().onRecordingFinished = [this] (int n) { finished = n; };
    }

    juce::File take (bool dry) const { return recordingFiles::getTakeFile (rig.folder(), 1, dry); }

    HolderRig rig;
    juce::String reported;
    int finished = 0;
};

// With no room left, REC says why and leaves no empty files behind.
TEST_F (TakeRecorderFailure, AFullDiskRefusesTheTakeWithItsReason)
{
    juce::String error;
    {
        ScopedFileSizeLimit full (0);
        error = rig.recorder().startRecording (rig.folder());
    }

    EXPECT_TRUE (error.contains ("The disk is full.")) << error;
    EXPECT_FALSE (rig.recorder().isTakeRunning());
    EXPECT_FALSE (rig.safeModeOn());
    EXPECT_EQ (rig.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    ASSERT_TRUE (pumpPostedMessages());
    EXPECT_EQ (reported, "");
    EXPECT_EQ (finished, 0);
}

// The disk fills during the take: the take ends at once with the reason and what was kept, and
// both files hold what their headers say.
TEST_F (TakeRecorderFailure, ADiskThatFillsEndsTheTakeWithWhatWasKept)
{
    ScopedFileSizeLimit limit (300000); // the Amp file fills first: about 1 s of stereo
    ASSERT_EQ (rig.startTake(), "");
    const FileWatch dryInput (take (true));

    playInput (rig, dryInput, 0, 4 * 375);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return reported.isNotEmpty(); }));
    EXPECT_FALSE (rig.recorder().isTakeRunning());
    EXPECT_FALSE (rig.safeModeOn());
    EXPECT_EQ (finished, 0);

    const auto dry = readTake (take (true)), amp = readTake (take (false));
    EXPECT_TRUE (dry.headerMatchesData());
    EXPECT_TRUE (amp.headerMatchesData());
    EXPECT_GT (amp.info.seconds(), 0.8); // up to the last whole write of at most 8192 samples
    EXPECT_TRUE (dryInputIsThePattern (take (true)));

    const auto kept = juce::jmin (dry.info.length, amp.info.length);
    EXPECT_EQ (reported, "Recording 1 stopped. The disk is full.\nThe first " + secondsText (kept) + " were kept in:\n" + rig.folder().getFullPathName());
}

// The folder goes away during the take: the take ends, and nothing claims it was saved.
TEST_F (TakeRecorderFailure, ARecordingsFolderDeletedDuringTheTakeEndsIt)
{
    ASSERT_EQ (rig.startTake(), "");
    const FileWatch dryInput (take (true));
    auto block = playInput (rig, dryInput, 0, 375);

    ASSERT_TRUE (rig.folder().deleteRecursively());
    block = playInput (rig, dryInput, block, 10 * 375);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return reported.isNotEmpty(); }));
    EXPECT_FALSE (rig.recorder().isTakeRunning());
    EXPECT_LT (dryInput.size(), 4 * sampleRate * bytesPerSample) << "ended within the seconds between two header updates";
    EXPECT_EQ (reported, "Recording 1 stopped. Its files were deleted or moved away from:\n" + rig.folder().getFullPathName());
    EXPECT_EQ (finished, 0);
}

// One of the take's files goes away during the take: the take ends, the player learns which file
// is gone, and the other is kept whole.
class TakeRecorderFileGone : public TakeRecorderFailure,
                             public ::testing::WithParamInterface<bool>
{
};

TEST_P (TakeRecorderFileGone, SaysWhichFileIsGoneAndWhatWasKept)
{
    const auto goneIsDry = GetParam();
    ASSERT_EQ (rig.startTake(), "");
    const FileWatch dryInput (take (true));
    auto block = playInput (rig, dryInput, 0, 375);

    ASSERT_TRUE (take (goneIsDry).deleteFile());
    block = playInput (rig, dryInput, block, 10 * 375);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return reported.isNotEmpty(); }));
    EXPECT_FALSE (rig.recorder().isTakeRunning());
    EXPECT_EQ (finished, 0);

    const auto left = readTake (take (! goneIsDry));
    EXPECT_TRUE (left.headerMatchesData());
    EXPECT_TRUE (left.info.finished);
    EXPECT_GE (left.info.seconds(), 1.0);

    const auto name = [] (bool dry) { return juce::String (dry ? "DI" : "Amp") + " file, GALDREN Rec 1 " + (dry ? "DI" : "Amp") + ".wav"; };
    EXPECT_EQ (reported, "Recording 1 stopped. Its " + name (goneIsDry) + ", was deleted or moved away from:\n" + rig.folder().getFullPathName() + "\nIts " + name (! goneIsDry) + " (" + secondsText (left.info.length) + "), was kept there.");
}

INSTANTIATE_TEST_SUITE_P (Files,
                          TakeRecorderFileGone,
                          ::testing::Bool(),
                          [] (const auto& info) { return std::string (info.param ? "DiGone" : "AmpGone"); });

// A lost device ends the take; the player learns that it was kept, how long it is and where.
TEST_F (TakeRecorderFailure, ALostDeviceKeepsTheTakeAndSaysWhere)
{
    ASSERT_EQ (rig.startTake(), "");
    const FileWatch dryInput (take (true));
    playInput (rig, dryInput, 0, 375);

    rig.holder->deviceManager.closeAudioDevice();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return reported.isNotEmpty(); }));
    EXPECT_EQ (reported, "Recording stopped because the active audio device became unavailable.\nThe take (1.0 s) was kept in:\n" + rig.folder().getFullPathName());
    EXPECT_EQ (readWav (take (true)).length, 375 * blockSize);
    EXPECT_TRUE (readTake (take (false)).headerMatchesData());
}

// Runs only in the child of the test below: records the input pattern until it is killed.
TEST (TakeRecorderChild, DISABLED_RecordsUntilKilled)
{
    const juce::File folder (juce::SystemStats::getEnvironmentVariable ("GALDREN_TAKE_FOLDER", {}));
    ASSERT_TRUE (juce::File::isAbsolutePath (folder.getFullPathName()));

    HolderRig rig;
    rig.goLive();
    ASSERT_EQ (rig.recorder().startRecording (folder), "");
    const FileWatch dryInput (recordingFiles::getTakeFile (folder, 1, true));

    for (int block = 0;; block += 64)
        playInput (rig, dryInput, block, 64);
}

// A program killed during a take loses at most the seconds since the last header update: both
// files read back whole up to there.
TEST (TakeRecorderCrash, AKilledTakeReadsBackWholeUpToTheLastHeaderUpdate)
{
    TemporaryHome home;
    const auto folder = home.getFolder().getChildFile ("Recordings");
    const auto dryFile = recordingFiles::getTakeFile (folder, 1, true);
    const auto ampFile = recordingFiles::getTakeFile (folder, 1, false);

    // The child's own temporary files go into this home too, so that its kill leaves nothing behind.
    ChildProgram child ({ "env",
                          "GALDREN_TAKE_FOLDER=" + folder.getFullPathName(),
                          "TMPDIR=" + home.getFolder().getFullPathName(),
                          juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                          "--gtest_also_run_disabled_tests",
                          "--gtest_filter=TakeRecorderChild.DISABLED_RecordsUntilKilled" });
    ASSERT_TRUE (child.started());

    // Killed once its header tells of at least 2 s and more audio has followed.
    const auto claimed = [&] { return readWav (dryFile).length; };
    const auto killable = [&] {
        const auto length = claimed();
        return length >= 2 * sampleRate && dryFile.getSize() > 44 + (length + (juce::int64) sampleRate / 2) * bytesPerSample;
    };
    ASSERT_TRUE (pollUntil ([&] { return killable() || ! child.isRunning(); }, 60000)) << "header: " << claimed() << " samples";
    ASSERT_TRUE (child.isRunning());
    ::kill (child.getPid(), SIGKILL);
    ASSERT_TRUE (child.waitForExit (20000).has_value());

    const auto dry = readTake (dryFile), amp = readTake (ampFile);
    EXPECT_GE (dry.info.length, 2 * sampleRate);
    EXPECT_GE (amp.info.length, 2 * sampleRate);
    EXPECT_TRUE (dry.headerMatchesData());
    EXPECT_TRUE (amp.headerMatchesData());
    EXPECT_EQ (dry.info.channels, 1);
    EXPECT_EQ (amp.info.channels, 2);
    EXPECT_TRUE (dryInputIsThePattern (dryFile));
}
} // namespace
