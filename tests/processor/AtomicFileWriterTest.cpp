/*
 * Tests AtomicFileWriter::write through its outcome, reason and wasWritten results. In each of
 * fifty rounds two threads race to create the same new file with Existing::keep: exactly one may
 * write, the other must get alreadyExists, and the file must hold the winner's text. A plain call
 * replaces an existing file but fails on a folder of that name or on a missing parent folder, and
 * the failure carries a reason.
 */
#include "processor/AtomicFileWriter.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Outcome = AtomicFileWriter::Result::Outcome;

TEST (AtomicFileWriter, OfTwoWritersRacingForANewNameOneWritesAndTheOtherIsToldItExists)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    for (int round = 0; round < 50; ++round)
    {
        const auto target = folder.getFile().getChildFile ("Lead " + juce::String (round) + ".hux");
        std::array<AtomicFileWriter::Result, 2> results;
        std::array<juce::String, 2> texts { "first writer", "second writer" };
        std::atomic<int> ready { 0 };

        // Each thread bumps ready and spins until both have arrived, so the two write calls start
        // as close together as possible; without this barrier one thread would usually finish
        // before the other began.
        const auto race = [&] (size_t i) {
            ++ready;
            while (ready.load() < 2)
            {
            }
            results[i] = AtomicFileWriter::write (target, texts[i], AtomicFileWriter::Existing::keep);
        };

        std::thread other (race, 1);
        race (0);
        other.join();

        const auto winners = (int) results[0].wasWritten() + (int) results[1].wasWritten();
        ASSERT_EQ (winners, 1) << "round " << round;
        // If results[0] wrote, the loser is index 1, otherwise 0; 1 - loser then picks the
        // winner's text, which the file must hold.
        const auto loser = results[0].wasWritten() ? 1 : 0;
        EXPECT_EQ (results[(size_t) loser].outcome, Outcome::alreadyExists);
        EXPECT_EQ (target.loadFileAsString(), texts[(size_t) (1 - loser)]);
    }

    // Each round leaves one target file, so any child file beyond 50 would be a leftover from a
    // writer.
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 50) << "no temporary file is left";
}

TEST (AtomicFileWriter, ReplacesAFileButNotAFolder)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto target = folder.getFile().getChildFile ("Editor.settings");

    ASSERT_TRUE (target.replaceWithText ("old"));
    // With keep, an existing file is left alone; the next call, without an Existing argument,
    // replaces it.
    EXPECT_EQ (AtomicFileWriter::write (target, juce::String ("new"), AtomicFileWriter::Existing::keep).outcome, Outcome::alreadyExists);
    EXPECT_TRUE (AtomicFileWriter::write (target, juce::String ("new")).wasWritten());
    EXPECT_EQ (target.loadFileAsString(), "new");

    const auto folderInTheWay = folder.getFile().getChildFile ("Taken");
    ASSERT_TRUE (folderInTheWay.createDirectory());
    const auto result = AtomicFileWriter::write (folderInTheWay, juce::String ("bytes"));
    EXPECT_EQ (result.outcome, Outcome::failed);
    EXPECT_EQ (result.reason, "A folder has that name.");
    // The failed write must leave the folder in place.
    EXPECT_TRUE (folderInTheWay.isDirectory());

    const auto missingFolder = folder.getFile().getChildFile ("Gone/x.hux");
    EXPECT_EQ (AtomicFileWriter::write (missingFolder, juce::String ("bytes")).reason, "The folder does not exist.");
}
} // namespace
