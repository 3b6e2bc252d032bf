/*
 * Tests UserIrChooserFolder::commonFolder, which gives the deepest folder holding every path.
 * Folders are compared whole, so /irs/roomy does not share /irs/room. Paths with nothing else in
 * common share the root, and an empty list or a relative path gives an empty result.
 */
#include "editor/views/cab/UserIrChooserFolder.h"

#include <gtest/gtest.h>

namespace
{
TEST (UserIrChooserFolder, TheBanksFolderIsTheDeepestThatHoldsEveryFile)
{
    struct Case
    {
        const char* label;
        juce::StringArray paths;
        const char* expected;
    };
    const Case cases[] = {
        { "one file", { "/irs/room/a.wav" }, "/irs/room" },
        { "one folder", { "/irs/room/a.wav", "/irs/room/b.aiff" }, "/irs/room" },
        { "a folder and its subfolders", { "/irs/room/a.wav", "/irs/room/close/b.wav", "/irs/room/far/c.wav" }, "/irs/room" },
        { "sibling folders", { "/irs/close/a.wav", "/irs/far/b.wav" }, "/irs" },
        { "a name that only starts like the folder", { "/irs/room/a.wav", "/irs/roomy/b.wav" }, "/irs" },
        { "nothing in common but the root", { "/a/x.wav", "/b/y.wav" }, "/" },
        { "no files", {}, "" },
        { "a relative path", { "irs/a.wav" }, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UserIrChooserFolder::commonFolder (c.paths).getFullPathName(), juce::String (c.expected)) << c.label;
}
} // namespace
