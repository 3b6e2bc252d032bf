/*
 * Drives a Controller over a FakePresetProvider whose calls array records each "load <id>" and
 * whose failingLoads set makes chosen loads fail. It checks how the controller lists, orders and
 * names presets, how previous and next step and wrap, how a selection falls back, how unreadable
 * files and folders are reported, how temporary files are handled, and how the popup opens, closes
 * and acts. ControllerFixture fills the store before it creates the controller, so the first list
 * already contains those presets. Changes made to the store later are seen only after reloadList,
 * which the tests call where needed. Results are read through the navigation order, the rows built
 * for the popup and the text of the display button.
 */
#include "presets/PresetController.h"

#include "presets/HuxOK.h"
#include "presets/PresetBar.h"
#include "presets/PresetFlashOverlay.h"
#include "presets/PresetPopup.h"
#include "support/FakePresetProvider.h"
#include "support/MessagePump.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

#include <unistd.h>

using huxDSP::presets::Controller;

namespace
{
/** A controller on a host over a fake store; presets are added before the controller lists them. */
struct ControllerFixture
{
    explicit ControllerFixture (const juce::StringArray& presets = {})
    {
        store.addPresets (presets);
        host.setSize (600, 400);
        // The controller is created only after the store holds the presets, so its first listing
        // includes them.
        controller = std::make_unique<Controller> (store, host, Controller::Style{});
        // The bar at (20, 20), 40 high, is what puts the popup at y = 20 + 40 + 6 = 66 in the
        // popup test.
        controller->getBar().setBounds (20, 20, 448, 40);
    }

    juce::StringArray navigationIds() const
    {
        juce::StringArray ids;
        for (const auto& entry : controller->getNavigationOrder())
            ids.add (entry.id);
        return ids;
    }

    juce::String shownText() const { return controller->getBar().displayButton.getButtonText(); }

    juce::Component host;
    FakePresetProvider store;
    // A unique_ptr lets a test destroy the controller while the host and the store live on.
    std::unique_ptr<Controller> controller;
};

// Searches only the box's direct children and returns null when none is a Popup; the box itself
// must not be null.
Controller::Popup* popupIn (juce::CallOutBox* box)
{
    for (auto* child : box->getChildren())
        if (auto* popup = dynamic_cast<Controller::Popup*> (child))
            return popup;
    return nullptr;
}

const juce::StringArray folderExample { "Factory/Default", "Factory/Clean 2", "Factory/Clean 10", "Gal/Lead", "Zed/x", "User/Mine" };

TEST (PresetController, ListsFactoryFirstThenFoldersInNaturalOrderThenEveryUserFolder)
{
    ControllerFixture fixture (folderExample);
    fixture.store.getPresetRootFolder().getChildFile ("Loose.hux").replaceWithText ("root file");
    fixture.store.getPresetRootFolder().getChildFile ("Gal/Deeper/Inner.hux").create();
    fixture.controller->reloadList();
    // Factory comes first, with numbers compared by value ("Clean 2" before "Clean 10"). Other
    // folders follow by name and User comes last. Neither the loose root file nor the file two
    // folders deep is listed.
    EXPECT_EQ (fixture.navigationIds(), juce::StringArray ({ "Factory/Clean 2", "Factory/Clean 10", "Factory/Default", "Gal/Lead", "Zed/x", "User/Mine" }));

    // A case-sensitive file system can hold "user" beside "User": both are the User group.
    fixture.store.addPresets ({ "user/Alpha", "alpha/b" });
    fixture.controller->reloadList();
    // "alpha" sorts before "Gal" regardless of case, and "user/Alpha" is merged into the User
    // group, sorted by name among its presets.
    EXPECT_EQ (fixture.navigationIds(), juce::StringArray ({ "Factory/Clean 2", "Factory/Clean 10", "Factory/Default", "alpha/b", "Gal/Lead", "Zed/x", "user/Alpha", "User/Mine" }));

    const auto rows = fixture.controller->buildPopupRows();
    juce::StringArray labels;
    for (const auto& row : rows)
        labels.add (row.label);
    // Folder headers are upper-cased and followed by their presets' names; an empty row separates
    // the two actions at the end.
    EXPECT_EQ (labels, juce::StringArray ({ "FACTORY", "Clean 2", "Clean 10", "Default", "ALPHA", "b", "GAL", "Lead", "ZED", "x", "USER", "Alpha", "Mine", "", "Save Preset", "Delete Current Preset" }));
}

// The popup lists the presets in the order previous and next step through them: inside a folder
// by name, a name that another folder shares too ("User • Clean" is Clean), and the folders that
// differ only in case together.
TEST (PresetController, ThePopupListsThePresetsInTheOrderPreviousAndNextStepThrough)
{
    ControllerFixture fixture ({ "Factory/Clean", "Factory/Default", "User/Alpha", "User/Clean", "User/Tone", "user/Beta",
                                 "Rock/Crunch", "rock/Attack", "Gal/Lead", "Zed/lead" });

    juce::StringArray popupIds;
    for (const auto& row : fixture.controller->buildPopupRows())
        if (row.kind == Controller::PopupRow::presetEntry)
            popupIds.add (row.id);

    // The preset rows of the popup must come in exactly the navigation order.
    EXPECT_EQ (popupIds.joinIntoString (", "), fixture.navigationIds().joinIntoString (", "));
    // "rock" and "Rock" form one group sorted by preset name, so Attack comes before Crunch;
    // likewise "user/Beta" falls between Alpha and Clean.
    EXPECT_EQ (fixture.navigationIds().joinIntoString (", "),
               "Factory/Clean, Factory/Default, Gal/Lead, rock/Attack, Rock/Crunch, Zed/lead, User/Alpha, user/Beta, User/Clean, User/Tone");
}

TEST (PresetController, AMissingOrEmptyFolderListsFactoryDefaultAlone)
{
    ControllerFixture fixture;
    // With no presets added, Factory/Default is still the one entry.
    EXPECT_EQ (fixture.navigationIds(), juce::StringArray ({ "Factory/Default" }));

    fixture.store.getPresetRootFolder().deleteRecursively();
    fixture.controller->reloadList();
    EXPECT_EQ (fixture.navigationIds(), juce::StringArray ({ "Factory/Default" }));
    EXPECT_EQ (fixture.shownText(), "Default");

    const auto rows = fixture.controller->buildPopupRows();
    EXPECT_TRUE (std::any_of (rows.begin(), rows.end(), [] (const Controller::PopupRow& row) { return row.label == "USER"; }))
        << "the User header shows even with no user preset";
}

// "Lead" in Gal and "lead" in User share a name regardless of case, so both carry their folder
// with a bullet; "Mine" stands alone and keeps its bare name.
TEST (PresetController, NamesCarryTheirFolderOnlyWhenAnotherPresetSharesThem)
{
    ControllerFixture fixture ({ "Factory/Default", "Gal/Lead", "User/lead", "User/Mine" });

    EXPECT_EQ (fixture.controller->displayNameFor ("Gal/Lead"), juce::String (juce::CharPointer_UTF8 ("Gal \xe2\x80\xa2 Lead")));
    EXPECT_EQ (fixture.controller->displayNameFor ("User/Mine"), "Mine");
    // An id without a folder comes back unchanged.
    EXPECT_EQ (fixture.controller->displayNameFor ("Default"), "Default");
    EXPECT_EQ (fixture.controller->popupRowLabel ({ "User/lead", "lead", false }), juce::String (juce::CharPointer_UTF8 ("User \xe2\x80\xa2 lead")));

    // The id is trimmed to "User/Mine"; true marks the preset as modified, which the display shows
    // as " *" while the tooltip shows the full id.
    fixture.controller->setCurrentPreset (" User/Mine ", true);
    EXPECT_EQ (fixture.shownText(), "Mine *");
    EXPECT_EQ (fixture.controller->getBar().displayButton.getTooltip(), "User/Mine");
    EXPECT_EQ (fixture.controller->getCurrentId(), "User/Mine");

    fixture.controller->reloadList();
    EXPECT_EQ (fixture.shownText(), "Mine *") << "a reload keeps the modified mark";
}

// folderExample steps as Clean 2, Clean 10, Default, Gal/Lead, Zed/x, User/Mine. "gal/lead"
// matches Gal/Lead regardless of case. The unlisted "Zed/Gone" counts as the first position, so
// next loads the second entry and previous wraps to the last.
TEST (PresetController, PreviousAndNextWrapRoundAndStartFromTheFirstForAnUnlistedPreset)
{
    const struct
    {
        const char* current;
        bool next;
        const char* loads;
    } cases[] = {
        { "User/Mine", true, "Factory/Clean 2" },
        { "Factory/Clean 2", false, "User/Mine" },
        { "Gal/Lead", true, "Zed/x" },
        { "gal/lead", false, "Factory/Default" },
        { "Zed/Gone", true, "Factory/Clean 10" },
        { "Zed/Gone", false, "User/Mine" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + (c.next ? " next" : " previous"));
        ControllerFixture fixture (folderExample);
        fixture.controller->setCurrentPreset (c.current, false);
        c.next ? fixture.controller->nextPreset() : fixture.controller->previousPreset();

        EXPECT_EQ (fixture.store.calls, juce::StringArray (juce::String ("load ") + c.loads));
        EXPECT_EQ (fixture.controller->getCurrentId(), c.loads);
        // Each load made by stepping also shows the flash on the bar.
        EXPECT_TRUE (fixture.controller->getFlashOverlay().isVisible()) << "a load flashes the bar";
    }
}

// Where the file system tells case apart, "Bad Name" and "bad name" are two presets, listed in
// one fixed order. The current preset is the one of exactly its id (of its id in another case
// only when no listed id is exact): the popup ticks that one alone, and previous and next step
// from it.
TEST (PresetController, NamesThatDifferOnlyInCaseAreTwoPresets)
{
    const struct
    {
        const char* current;
        bool next;
        const char* loads;
        const char* ticked;
    } cases[] = {
        { "User/bad name", false, "User/Bad Name", "User/bad name" },
        { "User/bad name", true, "User/Mine", "User/bad name" },
        { "User/Bad Name", false, "Factory/Default", "User/Bad Name" },
        { "User/Bad Name", true, "User/bad name", "User/Bad Name" },
        { "user/BAD NAME", true, "User/bad name", "User/Bad Name" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + (c.next ? " next" : " previous"));
        ControllerFixture fixture ({ "Factory/Default", "User/bad name", "User/Bad Name", "User/Mine" });
        // Case-only differences keep both presets, with "Bad Name" before "bad name".
        EXPECT_EQ (fixture.navigationIds().joinIntoString (", "), "Factory/Default, User/Bad Name, User/bad name, User/Mine");
        // "user/BAD NAME" has no exact match, so it resolves to the first listed case-insensitive
        // match, "User/Bad Name", which is ticked and stepped from.
        fixture.controller->setCurrentPreset (c.current, false);

        juce::StringArray ticked;
        for (const auto& row : fixture.controller->buildPopupRows())
            if (row.current)
                ticked.add (row.id);
        EXPECT_EQ (ticked.joinIntoString (", "), c.ticked);

        c.next ? fixture.controller->nextPreset() : fixture.controller->previousPreset();
        EXPECT_EQ (fixture.store.calls.joinIntoString (", "), juce::String ("load ") + c.loads);
    }
}

// In order: a missing file falls back to Factory/Default without trying the missing one; without
// that default, the folderless "Default" is tried; a failing default moves on to the first listed
// preset. When everything fails, the whole list is tried from the start, Factory/Default included
// again, and the current id ends as Factory/Default.
TEST (PresetController, SelectionFallsBackToTheDefaultsThenTheList)
{
    const juce::StringArray all { "Zed/x", "Factory/Default", "Factory/Clean 2", "User/Mine" };
    const struct
    {
        const char* label;
        juce::StringArray missing, failing, extra;
        const char* selected;
        juce::StringArray loadsTried;
        const char* current;
    } cases[] = {
        { "file gone", { "User/Mine" }, {}, {}, "User/Mine", { "load Factory/Default" }, "Factory/Default" },
        { "no default either", { "User/Mine", "Factory/Default" }, {}, { "Default" }, "User/Mine", { "load Default" }, "Default" },
        { "default gone, default fails", { "User/Mine" }, { "Factory/Default" }, {}, "User/Mine", { "load Factory/Default", "load Factory/Clean 2" }, "Factory/Clean 2" },
        { "nothing loads", { "User/Gone" }, all, {}, " User/Gone ", { "load Factory/Default", "load Factory/Clean 2", "load Factory/Default", "load Zed/x", "load User/Mine" }, "Factory/Default" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ControllerFixture fixture (all);
        // Extra presets go into the store only, after the controller has already listed the
        // others.
        fixture.store.addPresets (c.extra);

        // Deleted files are still in the controller's list, so the selection has to notice that
        // the file is gone.
        for (const auto& id : c.missing)
            fixture.store.getFileForPreset (id).deleteFile();
        for (const auto& id : c.failing)
            fixture.store.failingLoads.insert (id);

        fixture.controller->selectPreset (c.selected);
        EXPECT_EQ (fixture.store.calls, c.loadsTried);
        EXPECT_EQ (fixture.controller->getCurrentId(), c.current);
    }
}

// A preset file that is there but does not load keeps the sound: a notice names the file and
// why, nothing else is loaded, and previous and next step over it to the presets beyond.
TEST (PresetController, APresetThatCannotBeReadKeepsTheSoundAndIsSteppedOver)
{
    ControllerFixture fixture ({ "Factory/Default", "User/A", "User/Broken", "User/C" });
    fixture.store.failingLoads.insert ("User/Broken");
    fixture.controller->setCurrentPreset ("User/A", false);

    // A file that exists but fails is tried once: no fallback load follows, the current preset
    // stays User/A and a HuxOK notice opens.
    fixture.controller->selectPreset ("User/Broken");
    EXPECT_EQ (fixture.store.calls, juce::StringArray ("load User/Broken"));
    EXPECT_EQ (fixture.controller->getCurrentId(), "User/A");
    auto* notice = dynamic_cast<huxDSP::presets::HuxOK*> (fixture.controller->getDialogs().getFrontDialog());
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getTitleText(), "Load Failed");
    EXPECT_EQ (notice->getMessage(), juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c" "Broken.hux\xe2\x80\x9d could not be read: it is damaged.\n\nThe sound stays as it was.")));

    // Stepping past the broken preset costs one failed load, and then the next preset in the same
    // direction is loaded.
    const struct
    {
        const char* from;
        bool next;
        juce::StringArray loads;
    } steps[] = {
        { "User/A", true, { "load User/Broken", "load User/C" } },
        { "User/C", false, { "load User/Broken", "load User/A" } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.from) + (step.next ? " next" : " previous"));
        fixture.store.calls.clear();
        fixture.controller->setCurrentPreset (step.from, false);
        step.next ? fixture.controller->nextPreset() : fixture.controller->previousPreset();
        EXPECT_EQ (fixture.store.calls, step.loads);
        // The expected current id is the part of the second load entry after "load ".
        EXPECT_EQ (fixture.controller->getCurrentId(), step.loads[1].fromFirstOccurrenceOf (" ", false, false));
    }

    // Nothing else loads: the sound and the current preset stay.
    for (const auto* id : { "Factory/Default", "User/A", "User/C" })
        fixture.store.failingLoads.insert (id);
    fixture.store.calls.clear();
    fixture.controller->setCurrentPreset ("User/A", false);
    fixture.controller->nextPreset();
    // With every other preset failing, the walk stops before coming back to User/A, and the
    // current preset is left unchanged.
    EXPECT_EQ (fixture.store.calls, juce::StringArray ({ "load User/Broken", "load User/C", "load Factory/Default" }));
    EXPECT_EQ (fixture.controller->getCurrentId(), "User/A");
}

// A save that was killed leaves its hidden temporary file beside the preset; hidden files and
// folders are never listed.
TEST (PresetController, HiddenAndTemporaryFilesAreNotListed)
{
    // Any file or folder whose name starts with a dot is skipped: temporary files, ".hidden" and
    // the whole ".stash" folder.
    ControllerFixture fixture ({ "Factory/Default", "User/Lead A", "User/.Lead A_temp83707c4", "Factory/.Default_temp1a2b3c", ".stash/x", "User/.hidden" });
    fixture.controller->reloadList();
    EXPECT_EQ (fixture.navigationIds(), juce::StringArray ({ "Factory/Default", "User/Lead A" }));
}

// The next scan after a killed save removes its temporary file once no writer has touched it
// for an hour; one that a save may be writing stays.
TEST (PresetController, AScanRemovesTheStaleTemporaryFilesOfKilledSaves)
{
    ControllerFixture fixture ({ "Factory/Default", "User/Lead" });
    const auto user = fixture.store.getPresetRootFolder().getChildFile ("User");
    const auto stale = user.getChildFile (".Lead_temp0123456789abcdef.hux");
    const auto fresh = user.getChildFile (".Lead_tempfedcba9876543210.hux");
    ASSERT_TRUE (stale.replaceWithText ("killed at fsync"));
    ASSERT_TRUE (fresh.replaceWithText ("being written"));
    // Dated two hours back, the stale file is past the one-hour limit; the fresh file keeps its
    // current time.
    ASSERT_TRUE (stale.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2)));

    fixture.controller->reloadList();
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (fresh.exists());
    EXPECT_EQ (fixture.navigationIds(), juce::StringArray ({ "Factory/Default", "User/Lead" }));
}

// Where the preset folder should be there is a file, or a link that leads round in a circle:
// the menu says so above the Default it falls back to.
TEST (PresetController, APresetFolderThatCannotBeListedIsToldInTheMenu)
{
    // Creates a POSIX symlink at the root that points to its own name, so resolving it loops; true
    // means the link was made.
    const auto loop = [] (const juce::File& root) { return ::symlink (root.getFileName().toRawUTF8(), root.getFullPathName().toRawUTF8()) == 0; };
    const auto file = [] (const juce::File& root) { return root.replaceWithText ("not a folder"); };
    const struct
    {
        const char* name;
        std::function<bool (const juce::File& root)> arrange;
        juce::String notice; // "%" stands for the root's name
    } cases[] = {
        { "file", file, "\"%\" is a file, not a folder." },
        { "loop", loop, "The folder \"%\" cannot be reached: its link leads round in a circle." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ControllerFixture fixture;
        const auto root = fixture.store.getPresetRootFolder();
        // The root must be gone first, or neither the file nor the link could take its place.
        ASSERT_TRUE (root.deleteRecursively());
        ASSERT_TRUE (c.arrange (root));
        fixture.controller->reloadList();

        const auto rows = fixture.controller->buildPopupRows();
        juce::StringArray labels;
        for (const auto& row : rows)
            labels.add (row.label);
        juce::StringArray expected ({ "FACTORY", "Default", "USER", "", "Save Preset", "Delete Current Preset" });
        // The notice is the first row, with "%" replaced by the root's file name.
        expected.insert (0, c.notice.replace ("%", root.getFileName()));
        EXPECT_EQ (labels, expected);
        EXPECT_EQ (rows.front().kind, Controller::PopupRow::notice);
        ::unlink (root.getFullPathName().toRawUTF8());
    }
}

TEST (PresetController, HooksRunAroundALoadAndTheFlashOverrideReplacesTheFlash)
{
    ControllerFixture fixture ({ "Factory/Default", "User/Mine" });
    juce::StringArray log;
    Controller::Callbacks hooks;
    hooks.beforeLoad = [&] (const juce::String& id) { log.add ("before " + id); };
    hooks.afterLoad = [&] (const juce::String& id) { log.add ("after " + id); };
    hooks.flashOverride = [&] (juce::Component& bar) { log.add (&bar == &fixture.controller->getBar() ? "flash bar" : "flash?"); };
    fixture.controller->setCallbacks (hooks);

    fixture.controller->selectPreset ("User/Mine");
    // The override runs between the before and after hooks, receives the controller's own bar, and
    // replaces the built-in flash, so the overlay stays hidden.
    EXPECT_EQ (log, juce::StringArray ({ "before User/Mine", "flash bar", "after User/Mine" }));
    EXPECT_FALSE (fixture.controller->getFlashOverlay().isVisible());
}

TEST (PresetController, OnlyAToggleCloseBlocksReopeningFor220Ms)
{
    // The fake clock makes the 220 ms block depend only on the advanceMs calls below.
    UiClock::ScopedFake clock;
    ControllerFixture fixture ({ "Factory/Default" });
    auto& controller = *fixture.controller;

    controller.showPresetPopup();
    juce::Component::SafePointer<juce::CallOutBox> box (controller.getPopupBox());
    ASSERT_NE (box, nullptr);
    // 66 = bar top 20 + bar height 40 + 6; the box is as wide as the 448 px bar.
    EXPECT_EQ (box->getPosition(), juce::Point<int> (20, 66)) << "6 px below the bar";
    EXPECT_EQ (box->getWidth(), 448);

    controller.showPresetPopup(); // the toggle closes it
    // The controller lets go of the box at once; the component itself disappears only after
    // messages are pumped.
    EXPECT_EQ (controller.getPopupBox(), nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return box == nullptr; }));

    // At 219 ms opening is still refused; one more millisecond reaches 220 ms and lifts the block.
    clock.advanceMs (219);
    controller.showPresetPopup();
    EXPECT_EQ (controller.getPopupBox(), nullptr) << "blocked";
    clock.advanceMs (1);
    controller.showPresetPopup();
    ASSERT_NE (controller.getPopupBox(), nullptr);

    // A popup that goes by itself (Escape, a choice) does not block the next opening.
    box = controller.getPopupBox();
    // A dismissal that does not come from the toggle starts no block.
    box->dismiss();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return box == nullptr; }));
    controller.showPresetPopup();
    EXPECT_NE (controller.getPopupBox(), nullptr);
}

TEST (PresetController, GoingWithThePopupOpenDeletesTheBoxAtOnceAndTakesItsLookOffTheHost)
{
    ControllerFixture fixture ({ "Factory/Default", "User/Mine" });
    // While the controller lives, the host wears its HuxGlobalLNF.
    EXPECT_NE (dynamic_cast<huxDSP::presets::HuxGlobalLNF*> (&fixture.host.getLookAndFeel()), nullptr);

    fixture.controller->showPresetPopup();
    juce::Component::SafePointer<juce::CallOutBox> box (fixture.controller->getPopupBox());
    ASSERT_NE (box, nullptr);

    // Destroying the controller removes the box at once, without pumping messages, takes
    // HuxGlobalLNF off the host and leaves the host with no children.
    fixture.controller.reset();
    EXPECT_EQ (box, nullptr);
    EXPECT_EQ (dynamic_cast<huxDSP::presets::HuxGlobalLNF*> (&fixture.host.getLookAndFeel()), nullptr);
    EXPECT_EQ (fixture.host.getNumChildComponents(), 0);
    // Messages that were posted earlier can still be delivered after the controller is gone.
    EXPECT_TRUE (pumpPostedMessages());
}

TEST (PresetController, PopupActionsReachTheControllerAndDeleteIsOffForFactoryPresets)
{
    UiClock::ScopedFake clock;
    ControllerFixture fixture ({ "Factory/Default", "User/Mine" });
    auto& controller = *fixture.controller;

    for (const auto* current : { "Factory/Default", "User/Mine" })
    {
        SCOPED_TRACE (current);
        controller.setCurrentPreset (current, false);
        controller.showPresetPopup();
        auto* popup = popupIn (controller.getPopupBox());
        ASSERT_NE (popup, nullptr);
        // Delete is enabled only while the current preset is a User one.
        EXPECT_EQ (popup->deleteEnabled, juce::String (current).startsWith ("User"));
        controller.closePresetPopup();
        // Moving the clock on by a second puts any block on reopening well behind the next
        // iteration.
        clock.advanceMs (1000);
    }

    fixture.store.calls.clear();
    controller.showPresetPopup();
    auto* popup = popupIn (controller.getPopupBox());
    const auto& rows = popup->getVisibleRows();
    const auto mine = std::find_if (rows.begin(), rows.end(), [] (const Controller::PopupRow& row) { return row.id == "User/Mine"; });
    ASSERT_NE (mine, rows.end());
    // The row index counts within the visible rows; activating the User/Mine row loads it, and the
    // popup then closes.
    popup->activateRow ((int) (mine - rows.begin()));
    EXPECT_EQ (fixture.store.calls, juce::StringArray ({ "load User/Mine" }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return controller.getPopupBox() == nullptr; }));
}
} // namespace
