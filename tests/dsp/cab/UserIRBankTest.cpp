/*
 * Checks the user IR bank. Publishing takes a list, replaces the current one and raises a
 * generation counter. Readers load a handle that stays valid across later publishes. Helpers list
 * the bank's names and paths and find a path's one-based position.
 */
#include "dsp/cab/UserIRBank.h"

#include <gtest/gtest.h>

using AmpCore::UserIRBank;

namespace
{
// A four-sample unit impulse at 48 kHz, with the name and path derived from the name.
UserIRBank::IR makeIr (const juce::String& name)
{
    UserIRBank::IR ir;
    ir.samples.setSize (1, 4);
    ir.samples.clear();
    ir.samples.setSample (0, 0, 1.0f);
    ir.sampleRate = 48000.0;
    ir.name = name;
    ir.path = "/home/player/irs/" + name + ".wav";
    return ir;
}

UserIRBank::List makeList (std::initializer_list<const char*> names)
{
    UserIRBank::List list;
    for (auto* name : names)
        list.push_back (makeIr (name));
    return list;
}
} // namespace

TEST (UserIRBank, StartsEmptyAtGenerationZero)
{
    UserIRBank bank;
    EXPECT_EQ (bank.getGeneration(), 0);
    EXPECT_TRUE (AmpCore::loadUserIrBank (bank)->empty());
    EXPECT_TRUE (AmpCore::listUserIrNames (bank).isEmpty());
}

TEST (UserIRBank, EveryPublishRaisesTheGenerationAndTakesTheList)
{
    UserIRBank bank;

    auto list = makeList ({ "Room", "Hall" });
    AmpCore::publishUserIrBank (bank, std::move (list));
    // Publishing moves the list out of the caller's variable.
    EXPECT_TRUE (list.empty());
    EXPECT_EQ (bank.getGeneration(), 1);

    // The same paths again, then nothing at all: each still counts as a change.
    AmpCore::publishUserIrBank (bank, makeList ({ "Room", "Hall" }));
    // Publishing counts as a change even when the paths are the same or the list is empty.
    EXPECT_EQ (bank.getGeneration(), 2);
    AmpCore::publishUserIrBank (bank, {});
    EXPECT_EQ (bank.getGeneration(), 3);
    EXPECT_TRUE (AmpCore::listUserIrPaths (bank).isEmpty());
}

TEST (UserIRBank, ReaderHoldingTheOldListKeepsReadingIt)
{
    UserIRBank bank;
    AmpCore::publishUserIrBank (bank, makeList ({ "Room", "Hall" }));
    // Loaded before the next publish; the handle must still show the old two entries afterwards.
    const auto held = AmpCore::loadUserIrBank (bank);

    AmpCore::publishUserIrBank (bank, makeList ({ "Plate" }));

    ASSERT_EQ (held->size(), 2u);
    EXPECT_EQ ((*held)[1].name, "Hall");
    EXPECT_EQ ((*held)[1].samples.getSample (0, 0), 1.0f);
    EXPECT_EQ (AmpCore::listUserIrNames (bank), juce::StringArray ("Plate"));
}

TEST (UserIRBank, ListsNamesAndPathsInBankOrder)
{
    UserIRBank bank;
    AmpCore::publishUserIrBank (bank, makeList ({ "Room", "Hall", "Cellar" }));

    EXPECT_EQ (AmpCore::listUserIrNames (bank), juce::StringArray ("Room", "Hall", "Cellar"));
    EXPECT_EQ (AmpCore::listUserIrPaths (bank),
               juce::StringArray ("/home/player/irs/Room.wav", "/home/player/irs/Hall.wav", "/home/player/irs/Cellar.wav"));
}

TEST (UserIRBank, PathsMatchAsFilesWithTheCaseKept)
{
    const juce::StringArray paths ("/irs/Room.wav", "/irs/room.wav", "/irs/Hall.wav", "/irs/Room.wav");

    // Returns one-based positions and 0 for no match. The duplicate path at position 4 gives 1,
    // its first match. Surrounding spaces are ignored, case is not, and a bare file name does not
    // match a full path.
    EXPECT_EQ (AmpCore::indexOfUserIRPath (paths, "/irs/Room.wav"), 1);
    EXPECT_EQ (AmpCore::indexOfUserIRPath (paths, "/irs/room.wav"), 2);
    EXPECT_EQ (AmpCore::indexOfUserIRPath (paths, "  /irs/Hall.wav "), 3);
    EXPECT_EQ (AmpCore::indexOfUserIRPath (paths, "/irs/HALL.wav"), 0);
    EXPECT_EQ (AmpCore::indexOfUserIRPath (paths, "   "), 0);
    EXPECT_EQ (AmpCore::indexOfUserIRPath (juce::StringArray ("Room.wav"), "Room.wav"), 1);
    EXPECT_EQ (AmpCore::indexOfUserIRPath (paths, "Room.wav"), 0);
}
