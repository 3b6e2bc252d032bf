/*
 * Tests UserIrScanner, which reads chosen impulse-response files into mono sample buffers, both
 * synchronously through scanFiles and in a background scan whose results are posted to the message
 * thread. The ScanFolder fixture writes test WAV files into a temporary folder and calls scanFiles
 * with a cancel flag that is never set, using default limits unless given. The synchronous tests
 * check refusals at the size, length, silence and header limits, the channel mix, the per-scan
 * caps on file count and sample memory, sorting, and the preferred file. The threaded tests hold a
 * scan through beforePostingForTests, then check staleness through isCurrent and what happens when
 * the scanner is destroyed mid-scan.
 */
#include "editor/views/cab/UserIrScanner.h"
#include "support/MessagePump.h"
#include "support/UserIrFiles.h"

#include <gtest/gtest.h>

namespace
{
class ScanFolder : public ::testing::Test
{
protected:
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File ir (const juce::String& name, int numSamples = 64, double rate = 48000.0)
    {
        // One channel, 64 samples at 48 kHz by default.
        return writeIrFile (folder.getChildFile (name), 1, numSamples, rate);
    }

    /** The file grown with trailing zero bytes to exactly size bytes. */
    static juce::File paddedTo (const juce::File& file, juce::int64 size)
    {
        // The stream opens at the end of the existing file and is flushed when the temporary is
        // destroyed at the end of the statement, so the file is grown to exactly size bytes before
        // it is returned.
        juce::FileOutputStream (file).writeRepeatedByte (0, (size_t) (size - file.getSize()));
        return file;
    }

    UserIrScanner::Result scan (const juce::StringArray& paths, const juce::String& preferred = {}, const UserIrFileLimits& limits = {})
    {
        // The flag stays false, so the scan never stops early.
        const std::atomic<bool> notCancelled{ false };
        return UserIrScanner::scanFiles (paths, preferred, notCancelled, limits);
    }

    static juce::StringArray names (const UserIrScanner::Result& result)
    {
        juce::StringArray list;
        for (const auto& loaded : result.irs)
            list.add (loaded.name);
        return list;
    }

    juce::TemporaryFile temporary;
    juce::File folder = temporary.getFile();
};

/** A WAV header that claims 65535 channels and far more data than the 80-byte file holds. */
juce::File writeLyingHeader (const juce::File& file)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // 72 is the 80-byte total less the 8 bytes of this chunk's id and size field. The header
    // fields take 44 bytes and the 36 data bytes below make up the 80.
    out.writeInt (72);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);                    // PCM
    out.writeShort ((short) 0xffff);       // channels
    out.writeInt (48000);                  // rate
    out.writeInt (0);                      // bytes per second
    out.writeShort ((short) (0xffff * 2)); // block align
    out.writeShort (16);
    out.write ("data", 4);
    // The data chunk claims a size far beyond the 36 bytes that follow.
    out.writeInt (0x7ffffff0);
    out.writeRepeatedByte (1, 36);
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

TEST_F (ScanFolder, AcceptsAndRefusesFilesAtTheLimits)
{
    struct Case
    {
        const char* label;
        std::function<juce::File()> make;
        bool loaded;
    };
    // 3 MiB on disk and 3.0 s of audio are accepted, and one byte or one sample more is refused.
    // Silent audio, an impossible header and bytes that are not audio are refused too.
    const Case cases[] = {
        { "exactly 3 MiB on disk", [this] { return paddedTo (ir ("size.wav"), 3145728); }, true },
        { "one byte more", [this] { return paddedTo (ir ("size.wav"), 3145729); }, false },
        { "exactly 3.0 s", [this] { return ir ("long.wav", 3 * 8000, 8000.0); }, true },
        { "one sample longer", [this] { return ir ("long.wav", 3 * 8000 + 1, 8000.0); }, false },
        { "silent", [this] { return writeIrFile (folder.getChildFile ("silent.wav"), 2, 64, 48000.0, 0.0f); }, false },
        { "a header claiming 65535 channels", [this] { return writeLyingHeader (folder.getChildFile ("liar.wav")); }, false },
        { "not audio", [this] {
             folder.getChildFile ("text.wav").replaceWithText ("RIFF but not really");
             return folder.getChildFile ("text.wav");
         },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = c.make();
        const auto result = scan ({ file.getFullPathName() });
        // ASSERT ends the test when the counts are wrong, so irs[0] below is never read out of
        // range.
        ASSERT_EQ (result.irs.size(), c.loaded ? 1u : 0u);
        ASSERT_EQ (result.refused.size(), c.loaded ? 0u : 1u) << "a file left out is reported";
        if (c.loaded)
        {
            EXPECT_EQ (result.irs[0].path, file.getFullPathName());
            // The shown name is the file name without its extension.
            EXPECT_EQ (result.irs[0].name, file.getFileNameWithoutExtension());
        }
    }
}

TEST_F (ScanFolder, MixesTheFirstTwoChannelsToMono)
{
    // Each expected sample is the mean of the first two channels' values: (0.5 + 0.25) / 2 =
    // 0.375, then (0.25 + 0.25) / 2 = 0.25.
    const auto file = writeIrChannels (folder.getChildFile ("quad.wav"), { { 0.5f, 0.25f }, { 0.25f, 0.25f }, { 0.9f, -0.9f }, { -0.9f, 0.9f } }, 44100.0);
    const auto result = scan ({ file.getFullPathName() });

    ASSERT_EQ (result.irs.size(), 1u);
    const auto& mono = result.irs[0];
    EXPECT_EQ (mono.samples.getNumChannels(), 1);
    EXPECT_EQ (mono.sampleRate, 44100.0);
    EXPECT_NEAR (mono.samples.getSample (0, 0), 0.375f, 1.0e-4f);
    EXPECT_NEAR (mono.samples.getSample (0, 1), 0.25f, 1.0e-4f);
}

TEST_F (ScanFolder, StopsAtTheFileCountAndTheSampleMemoryOfOneScan)
{
    juce::StringArray paths;
    // 513 files of 8 samples each, one more than the 512-file cap.
    for (int i = 0; i < 513; ++i)
        paths.add (ir ("ir" + juce::String (i).paddedLeft ('0', 3) + ".wav", 8).getFullPathName());

    const auto all = scan (paths);
    EXPECT_EQ (all.irs.size(), 512u);
    // The first 512 are loaded, so the last one loaded is ir511, and ir512 is refused for the
    // count.
    EXPECT_EQ (all.irs.back().name, "ir511");
    ASSERT_EQ (all.refused.size(), 1u);
    EXPECT_EQ (all.refused[0].path, paths[512]);
    EXPECT_EQ (all.refused[0].refusal, UserIrRefusal::tooManyFiles);

    // The preferred file is tried first: the load's limits never keep it out.
    const auto last = scan (paths, paths[512]);
    EXPECT_EQ (last.irs.size(), 512u);
    EXPECT_FALSE (last.preferredRefusal.has_value());
    // preferredPosition counts from 1, hence the −1.
    EXPECT_EQ (last.irs[(size_t) last.preferredPosition - 1].path, paths[512]);
    EXPECT_EQ (last.refused.back().path, paths[511]);

    // 64 samples are 256 bytes of mono samples: a budget of 600 takes two, and still has room
    // for a small file after the third big one is skipped.
    UserIrFileLimits limits;
    limits.maxTotalBytes = 600;
    const auto big = ir ("big.wav", 64).getFullPathName();
    const auto small = paths[0];
    // Two copies of big use 512 of the 600 bytes. A third copy would need 768 and is refused,
    // while ir000's 8 samples (32 bytes) still fit at 544. The same path given three times is
    // scanned each time.
    const auto loaded = scan ({ big, big, big, small }, {}, limits);
    EXPECT_EQ (names (loaded), juce::StringArray ({ "big", "big", "ir000" }));
    ASSERT_EQ (loaded.refused.size(), 1u);
    EXPECT_EQ (loaded.refused[0].refusal, UserIrRefusal::tooMuchAudio);
}

TEST_F (ScanFolder, SortsByCodePointAndFindsThePreferredFile)
{
    // Created in this order but expected in code-point order, where upper-case Z comes before
    // lower-case a.
    const auto zebra = ir ("Zebra.wav");
    const auto apple = ir ("apple.wav");
    const auto b = ir ("b.aiff");
    const auto paths = juce::StringArray (apple.getFullPathName(), b.getFullPathName(), zebra.getFullPathName());

    // A preferred file that is not loaded is never stood in for by another of its name.
    struct Case
    {
        const char* label;
        juce::String preferred;
        int position;
        std::optional<UserIrRefusal> refusal;
    };
    // "by path" gives 3 because b sorts last. A preferred path that does not exist, even one with
    // a loaded file's name, gives position 1 and an unreadable refusal. A folder gives position 1
    // and no refusal.
    const Case cases[] = {
        { "none", {}, 1, std::nullopt },
        { "by path", b.getFullPathName(), 3, std::nullopt },
        { "a file of the same name elsewhere", folder.getChildFile ("elsewhere/apple.wav").getFullPathName(), 1, UserIrRefusal::unreadable },
        { "unknown", folder.getChildFile ("nothing.wav").getFullPathName(), 1, UserIrRefusal::unreadable },
        { "a folder", folder.getFullPathName(), 1, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto result = scan (paths, c.preferred);
        EXPECT_EQ (names (result), juce::StringArray ({ "Zebra", "apple", "b" }));
        EXPECT_EQ (result.preferredPosition, c.position);
        EXPECT_EQ (result.preferredRefusal, c.refusal);
        EXPECT_TRUE (result.refused.empty()) << "the preferred file is reported on its own";
    }
}

TEST_F (ScanFolder, ACancelledScanStopsBeforeItsNextFile)
{
    const std::atomic<bool> cancelled{ true };
    // The flag is already set, so no file is loaded and the result holds no IRs.
    EXPECT_TRUE (UserIrScanner::scanFiles ({ ir ("a.wav").getFullPathName() }, {}, cancelled).irs.empty());
}

/** What the message thread received from the scanner. */
struct Received
{
    // Shared with the handler lambdas, so results posted after a scanner is gone still have
    // somewhere to land.
    std::vector<std::shared_ptr<UserIrScanner::Result>> results;
};

TEST_F (ScanFolder, AResultOvertakenByANewerScanIsStale)
{
    const auto first = ir ("first.wav");
    const auto second = ir ("second.wav");
    auto received = std::make_shared<Received>();
    const auto handler = [received] (std::shared_ptr<UserIrScanner::Result> result) { received->results.push_back (result); };

    UserIrScanner scanner;

    // The first scan reads its file, then is held until the second choice stops it, and
    // posts its result anyway.
    std::atomic<bool> firstRead{ false };
    // Runs after the file has been read and holds the result until this scan is cancelled.
    // firstRead tells the test that the first file has been read.
    scanner.beforePostingForTests = [&firstRead] (const std::atomic<bool>& cancelled) {
        firstRead = true;
        while (! cancelled)
            std::this_thread::yield();
    };
    scanner.start ({ first.getFullPathName() }, {}, handler);
    // Cleared once the first scan has started, so the second scan runs without the hold.
    scanner.beforePostingForTests = nullptr;
    while (! firstRead)
        std::this_thread::yield();
    // Starting again cancels the first scan, which releases the hold and lets the first scan post
    // its result anyway.
    scanner.start ({ second.getFullPathName() }, {}, handler);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return received->results.size() == 2; }));
    EXPECT_EQ (received->results[0]->irs[0].name, "first");
    // Both results arrive, but only the newest scan's result counts as current.
    EXPECT_FALSE (scanner.isCurrent (*received->results[0]));
    EXPECT_EQ (received->results[1]->irs[0].name, "second");
    EXPECT_TRUE (scanner.isCurrent (*received->results[1]));

    // A result already posted when the owner stops its scan turns stale too.
    scanner.start ({ first.getFullPathName() }, {}, handler);
    // Cancelling right after the start makes this result stale, even if it was already posted.
    scanner.cancel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return received->results.size() == 3; }));
    EXPECT_FALSE (scanner.isCurrent (*received->results[2]));
}

TEST_F (ScanFolder, DestroyingTheScannerMidScanWaitsForItAndLateResultsFindTheirHandler)
{
    auto received = std::make_shared<Received>();
    {
        UserIrScanner scanner;
        // Holds the scan until it is cancelled, so it is still running when the block ends and the
        // scanner is destroyed.
        scanner.beforePostingForTests = [] (const std::atomic<bool>& cancelled) {
            while (! cancelled)
                std::this_thread::yield();
        };
        scanner.start ({ ir ("a.wav").getFullPathName() }, {}, [received] (auto result) { received->results.push_back (result); });
    }

    // The result still reaches the handler after the scanner is gone, because the lambda keeps
    // received alive.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return received->results.size() == 1; }));
}
} // namespace
