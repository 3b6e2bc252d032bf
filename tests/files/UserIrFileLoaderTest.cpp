/*
 * Tests that the user impulse-response loader reads files into one-channel responses, turns
 * non-finite samples into zero, refuses bad files with a reason, and stops at its file and byte
 * limits. The `IrFolder` fixture gives each test a fresh empty directory to write into.
 * `RefusedIrFile` runs one check over every case from `refusedFiles()`. Through `loadFiles`, every
 * check looks at both the loaded responses and the list of paths that loaded.
 */
#include "support/UserIrFiles.h"
#include "files/UserIrFileLoader.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
class IrFolder : public ::testing::Test
{
protected:
    juce::TemporaryFile temporary;
    // Built from `temporary`, which is declared first and so exists by then; `SetUp` turns this
    // unused temporary path into a directory.
    juce::File folder = temporary.getFile();

    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }
};

class RefusedIrFile : public IrFolder, public ::testing::WithParamInterface<BadIrFile>
{
};

/** The bad files a player may pick, and a folder named like an impulse-response file. */
std::vector<BadIrFile> refusedFiles()
{
    auto files = badIrFiles();
    // The directory carries a `.wav` name, so its extension alone does not refuse it; it must be
    // refused as unreadable because it is not a file.
    files.push_back ({ "Directory",
                       [] (const juce::File& folder) {
                           folder.getChildFile ("folder.wav").createDirectory();
                           return folder.getChildFile ("folder.wav");
                       },
                       UserIrRefusal::unreadable });
    return files;
}
} // namespace

TEST_F (IrFolder, LoadsWavAndAiffAsOneChannel)
{
    const auto mono = writeIrFile (folder.getChildFile ("Room A.wav"), 1, 64, 44100.0);
    const auto stereo = writeIrFile (folder.getChildFile ("Room B.aiff"), 2, 64, 48000.0);

    const auto result = UserIrFileLoader::loadFiles ({ mono.getFullPathName(), stereo.getFullPathName() });

    ASSERT_EQ (result.irs.size(), 2u);
    EXPECT_EQ (result.loadedPaths, juce::StringArray (mono.getFullPathName(), stereo.getFullPathName()));
    // Each name is the file name without its extension.
    EXPECT_EQ (result.irs[0].name, "Room A");
    EXPECT_EQ (result.irs[1].name, "Room B");
    EXPECT_EQ (result.irs[0].sampleRate, 44100.0);
    EXPECT_EQ (result.irs[1].samples.getNumChannels(), 1);
    EXPECT_EQ (result.irs[1].samples.getNumSamples(), 64);
    // (left + right) / 2 with the right channel at half the left.
    EXPECT_NEAR (result.irs[1].samples.getSample (0, 0), 0.375f, 1.0e-3f);
}

TEST_F (IrFolder, NonFiniteSamplesBecomeZero)
{
    const auto file = folder.getChildFile ("float.wav");
    juce::AudioBuffer<float> buffer (1, 4);
    buffer.setSample (0, 0, 0.5f);
    buffer.setSample (0, 1, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (0, 2, std::numeric_limits<float>::infinity());
    buffer.setSample (0, 3, 0.25f);
    {
        auto stream = file.createOutputStream();
        // A 32-bit WAV is written as floats, so the NaN and the infinity reach the file unchanged.
        // The writer takes over the released stream.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.release(), 48000.0, 1, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, 4);
    }

    // The writer was destroyed at the end of the block above, which finishes the file before it is
    // read here.
    const auto ir = UserIrFileLoader::loadFile (file).ir;
    ASSERT_TRUE (ir.has_value());
    EXPECT_EQ (ir->samples.getSample (0, 1), 0.0f);
    EXPECT_EQ (ir->samples.getSample (0, 2), 0.0f);
    EXPECT_EQ (ir->samples.getSample (0, 3), 0.25f);
}

TEST_P (RefusedIrFile, IsLeftOutForItsReason)
{
    // `make` builds the bad file inside this test's folder.
    const auto file = GetParam().make (folder);
    const auto result = UserIrFileLoader::loadFiles ({ file.getFullPathName() });
    EXPECT_TRUE (result.irs.empty());
    EXPECT_TRUE (result.loadedPaths.isEmpty());

    // `loadFile` is checked as well, because only it reports why a file was refused.
    const auto outcome = UserIrFileLoader::loadFile (file);
    EXPECT_FALSE (outcome.ir.has_value());
    EXPECT_EQ (outcome.refusal, GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P (
    UserIrFileLoader,
    RefusedIrFile,
    ::testing::ValuesIn (refusedFiles()),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (IrFolder, StopsAtTheFileAndByteLimits)
{
    juce::StringArray paths;
    for (int i = 0; i < 5; ++i)
        paths.add (writeIrFile (folder.getChildFile ("ir" + juce::String (i) + ".wav"), 1, 64).getFullPathName());

    UserIrFileLoader::Limits fewFiles;
    fewFiles.maxFiles = 3;
    EXPECT_EQ (UserIrFileLoader::loadFiles (paths, fewFiles).loadedPaths, juce::StringArray (paths[0], paths[1], paths[2]));

    UserIrFileLoader::Limits fewBytes;
    // This allows two and a half files. Two files use 2.0 times one size; a third would bring 3.0,
    // so loading stops after two.
    fewBytes.maxTotalBytes = juce::File (paths[0]).getSize() * 5 / 2;
    EXPECT_EQ (UserIrFileLoader::loadFiles (paths, fewBytes).loadedPaths, juce::StringArray (paths[0], paths[1]));
}

// A state may name one large junk file thousands of times: every try counts toward the limits,
// failed ones too, and a path that failed is not tried again.
TEST_F (IrFolder, FailedTriesCountTowardTheLimitsOnce)
{
    const auto valid = writeIrFile (folder.getChildFile ("valid.wav"), 1, 64);
    const auto junk = [this] (int i) {
        const auto file = folder.getChildFile ("junk" + juce::String (i) + ".wav");
        // These 1000 bytes of text are not audio, so every read of this file fails, but it still
        // counts 1000 bytes.
        file.replaceWithText (juce::String::repeatedString ("x", 1000));
        return file.getFullPathName();
    };

    UserIrFileLoader::Limits fourTries;
    fourTries.maxFiles = 4;
    UserIrFileLoader::Limits threeJunkFilesAndHalfTheValidOne;
    // Three junk reads use 3000 bytes, which leaves only half of the valid file's size.
    threeJunkFilesAndHalfTheValidOne.maxTotalBytes = 3000 + valid.getSize() / 2;

    struct Case
    {
        const char* name;
        juce::StringArray before;
        UserIrFileLoader::Limits limits;
        bool validLoads;
    };

    const Case cases[] = {
        { "failed tries count toward the file limit", { junk (0), junk (1), junk (2), junk (3) }, fourTries, false },
        { "failed reads count toward the byte limit", { junk (0), junk (1), junk (2) }, threeJunkFilesAndHalfTheValidOne, false },
        { "a failed path is tried once", { junk (0), junk (0), junk (0) }, threeJunkFilesAndHalfTheValidOne, true },
    };

    for (const auto& c : cases)
    {
        auto paths = c.before;
        paths.add (valid.getFullPathName());
        EXPECT_EQ (UserIrFileLoader::loadFiles (paths, c.limits).loadedPaths.contains (valid.getFullPathName()), c.validLoads) << c.name;
    }
}

// A state may name one file in all its places, in many spellings: the file is read once and
// listed once, under its first spelling. Each extra read would count toward the limits, which
// leave room for exactly one read of each file.
TEST_F (IrFolder, EachFileIsReadOnceWhateverItsSpellings)
{
    const auto room = writeIrFile (folder.getChildFile ("Room.wav"), 1, 4800);
    const auto hall = writeIrFile (folder.getChildFile ("Hall.wav"), 1, 4800);
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    // A relative target resolves from the link's own directory, so `Here` points back to `folder`
    // itself and can be nested, as in `Here/Here`.
    ASSERT_EQ (::symlink (".", folder.getChildFile ("Here").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("Room.wav", folder.getChildFile ("Alias.wav").getFullPathName().toRawUTF8()), 0);

    const auto at = folder.getFullPathName();
    // The padded spelling expects the loader to trim surrounding spaces.
    const juce::StringArray spellings { room.getFullPathName(), at + "/./Room.wav", at + "//Room.wav", at + "/sub/../Room.wav",
                                        at + "/Here/Room.wav", at + "/Here/Here/./Alias.wav", " " + room.getFullPathName() + " " };
    juce::StringArray paths;

    for (int i = 0; i < 512; ++i)
        paths.add (spellings[i % spellings.size()]);

    paths.add (hall.getFullPathName());
    paths.add (at + "/Here/Hall.wav");

    UserIrFileLoader::Limits twoReads;
    twoReads.maxFiles = 2;
    // Any second read of `Room.wav`, under any spelling, would leave too few files or bytes for
    // `Hall.wav`.
    twoReads.maxTotalBytes = room.getSize() + hall.getSize();
    const auto result = UserIrFileLoader::loadFiles (paths, twoReads);

    // `Room.wav` is listed under spelling 0, the plain full path, which comes first in the list.
    EXPECT_EQ (result.loadedPaths, juce::StringArray (room.getFullPathName(), hall.getFullPathName()));
    EXPECT_EQ (result.irs.size(), 2u);
}

TEST (UserIrFileLoader, DefaultLimitsAreTheEditorLoaders)
{
    const UserIrFileLoader::Limits limits;
    // Three MiB per file, three seconds, 512 files and 256 MiB in total.
    EXPECT_EQ (limits.maxFileBytes, 3 * 1024 * 1024);
    EXPECT_EQ (limits.maxSeconds, 3.0);
    EXPECT_EQ (limits.maxFiles, 512);
    EXPECT_EQ (limits.maxTotalBytes, 256 * 1024 * 1024);
}
