/*
 * Tests the preset popup list: its height inside a call-out box, hover, keys and commands, the
 * first scroll position, folder collapse state kept in the controller, and row painting. Rows are
 * built by hand as Controller::PopupRow values. ActionLog supplies the popup's five callbacks,
 * each of which records one line, so a test checks which action fired by comparing strings. Tests
 * that need real focus or mouse events use FocusedPopupWindow, which shows a window and opens the
 * popup in a call-out box under the preset bar.
 */
#include "presets/PresetPopup.h"
#include "presets/PopupCallOut.h"
#include "presets/PresetBar.h"
#include "support/ActiveWindow.h"
#include "support/ImageRendering.h"
#include "support/FakePresetProvider.h"
#include "support/MessagePump.h"
#include "support/PixelChecks.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

using huxDSP::presets::Controller;
using Row = Controller::PopupRow;

namespace
{
/** Headers for Factory, Gal and Zed with 10 presets each and User with 6: 40 rows. */
std::vector<Row> fortyRows (const juce::String& currentId)
{
    std::vector<Row> rows;
    const std::pair<const char*, int> folders[] = { { "Factory", 10 }, { "Gal", 10 }, { "Zed", 10 }, { "User", 6 } };

    for (const auto& [folder, count] : folders)
    {
        // A header uses the folder name as its id and the upper-case name as its text. A preset
        // row flags the current preset. Indices: Factory header 0, its presets 1–10, Gal header
        // 11, so Gal/Preset 9 is row 20.
        rows.push_back ({ Row::folderHeader, folder, juce::String (folder).toUpperCase(), false });
        for (int i = 1; i <= count; ++i)
        {
            const auto id = juce::String (folder) + "/Preset " + juce::String (i);
            rows.push_back ({ Row::presetEntry, id, "Preset " + juce::String (i), id == currentId });
        }
    }
    return rows;
}

Row commandRow (int kind)
{
    // Commands carry no id or text; only their kind is used.
    return { kind, {}, {}, false };
}

std::vector<Row> withCommands (std::vector<Row> rows)
{
    for (const auto kind : { Row::separator, Row::saveCommand, Row::deleteCommand })
        rows.push_back (commandRow (kind));
    return rows;
}

int indexOfRow (const Controller::Popup& popup, const juce::String& id)
{
    // Only visible rows are searched, so a preset inside a collapsed folder gives -1.
    const auto& rows = popup.getVisibleRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return (int) i;
    return -1;
}

/** What the popup's actions did. */
struct ActionLog
{
    juce::StringArray calls;

    std::unique_ptr<Controller::Popup> makePopup (Controller& controller, std::vector<Row> rows)
    {
        auto popup = std::make_unique<Controller::Popup> (
            controller,
            controller.getStyle(),
            std::move (rows),
            [this] (const juce::String& id) { calls.add ("select " + id); },
            [this] { calls.add ("save"); },
            [this] { calls.add ("delete"); },
            [this] { calls.add ("user irs"); },
            [this] { calls.add ("default irs"); });
        // Width matches the 448-pixel bar, and the popup keeps the height it computed from its
        // rows.
        popup->setSize (448, popup->getHeight());
        return popup;
    }
};

/** A window with the preset bar, in which a popup opens in a call-out box under the bar as
    the controller places it. */
class FocusedPopupWindow : public ::testing::Test
{
protected:
    // The bar sits inside the window, and open() places the call-out box from the bar's bounds.
    // The window must become active for focus and key tests to work.
    FocusedPopupWindow()
    {
        window.setBounds (60, 40, 600, 700);
        controller.getBar().setBounds (76, 20, 448, 40);
        EXPECT_TRUE (showAsActiveWindow (window));
    }

    // Closes any box still open and waits for the SafePointer to clear, so the box is gone before
    // the window it was launched in.
    ~FocusedPopupWindow() override
    {
        if (auto* open = box.getComponent())
            open->exitModalState (0);
        pumpMessagesUntil ([this] { return box == nullptr; });
    }

    Controller::Popup& open (std::vector<Row> rows)
    {
        auto popup = log.makePopup (controller, std::move (rows));
        // Raw pointer kept because the call-out box takes ownership of the popup. The returned
        // reference is valid only while box is non-null.
        auto* content = popup.get();
        const auto barBounds = controller.getBar().getBounds();
        auto& callOut = juce::CallOutBox::launchAsynchronously (std::move (popup), barBounds, &window);
        callOut.setLookAndFeel (&huxDSP::presets::getPresetPopupCalloutLookAndFeel());
        callOut.setArrowSize (0.0f);
        // 6 pixels below the bar, left edges aligned, at the popup's own size and with no arrow,
        // so tests can compute row positions from the box's position.
        callOut.setBounds (barBounds.getX(), barBounds.getBottom() + 6, content->getWidth(), content->getHeight());
        box = &callOut;
        return *content;
    }

    void pressKey (const juce::KeyPress& key)
    {
        // Sent through the window's peer so the key reaches whichever component holds focus.
        window.getPeer()->handleKeyPress (key);
    }

    juce::Component window;
    FakePresetProvider store;
    Controller controller{ store, window, Controller::Style{} };
    ActionLog log;
    // Turns null once the call-out box is deleted; the tests and the destructor wait for this.
    juce::Component::SafePointer<juce::CallOutBox> box;
};

TEST_F (FocusedPopupWindow, KeepsItsTopEdgeWhileCollapsingFoldersShrinksIt)
{
    auto& popup = open (fortyRows ("Factory/Preset 1"));
    // 15 rows of 28 pixels plus 8, so at most 15 of the 40 rows show, and the box matches the
    // popup's 428.
    EXPECT_EQ (popup.getHeight(), 28 * 15 + 8);
    EXPECT_EQ (box->getHeight(), 428);
    const auto top = box->getPosition();

    // A real click on the first header, then the others directly.
    const auto firstRowCentre = box->getPosition() + juce::Point<int> (100, 4 + 14);
    // A press followed by a release at the same point.
    sendMouseThroughPeer (window, firstRowCentre, juce::ModifierKeys::leftButtonModifier);
    sendMouseThroughPeer (window, firstRowCentre, {});

    ASSERT_EQ (indexOfRow (popup, "Factory/Preset 1"), -1) << "the click collapsed Factory";

    for (const auto* folder : { "Gal", "Zed" })
        popup.activateRow (indexOfRow (popup, folder));

    // Collapsing Factory, Gal and Zed leaves four headers plus User's six presets: 10 rows, so the
    // height is 28 * 10 + 8 = 288.
    EXPECT_EQ (popup.getVisibleRows().size(), 10u);
    ASSERT_TRUE (pumpPostedMessages());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (popup.getHeight(), 28 * 10 + 8);
    EXPECT_EQ (box->getHeight(), 288);
    EXPECT_EQ (box->getPosition(), top);
    // Header clicks only toggle folders and fire no action.
    EXPECT_TRUE (log.calls.isEmpty());
}

TEST_F (FocusedPopupWindow, TheRowUnderTheMouseLightsUp)
{
    auto& popup = open (fortyRows ({}));
    // Row n's centre lies 4 + 28n + 14 pixels below the box's top.
    const auto rowCentre = [&] (int row) { return box->getPosition() + juce::Point<int> (100, 4 + row * 28 + 14); };

    sendMouseThroughPeer (window, rowCentre (3), {});
    EXPECT_EQ (popup.getListBox().getHoveredRow(), 3);
    sendMouseThroughPeer (window, rowCentre (5), {});
    EXPECT_EQ (popup.getListBox().getHoveredRow(), 5);

    const auto hovered = renderPainting (440, 28, [&] (juce::Graphics& g) { popup.paintListBoxItem (5, g, 440, 28, false); });
    // Paints row 5 hovered but not selected. The colour at x = 300, mid-height, must match the
    // hover overlay on black within a tolerance of 1.
    EXPECT_TRUE (pixelNear (hovered, 300, 14, juce::Colours::black.overlaidWith (juce::Colour (0xff8e8e8e).withAlpha ((juce::uint8) 0xd9)), 1));

    // A point in the window well below the box, which should clear the hover.
    sendMouseThroughPeer (window, { 5, 690 }, {});
    EXPECT_EQ (popup.getListBox().getHoveredRow(), -1);
}

TEST_F (FocusedPopupWindow, EscapeClosesReturnAndSpaceActivateTheSelectedRowArrowsMoveIt)
{
    struct Case
    {
        const char* label;
        std::vector<juce::KeyPress> keys;
        juce::StringArray calls;
        bool stillOpen;
    };
    // User/Preset 2 is selected when the popup opens. Down and up move to Preset 3 and Preset 1,
    // and Return or Space selects that row. Ctrl+Return fires nothing and the popup stays open.
    const Case cases[] = {
        { "escape", { juce::KeyPress (juce::KeyPress::escapeKey) }, {}, false },
        { "down, return", { juce::KeyPress (juce::KeyPress::downKey), juce::KeyPress (juce::KeyPress::returnKey) }, { "select User/Preset 3" }, false },
        { "up, space", { juce::KeyPress (juce::KeyPress::upKey), juce::KeyPress (juce::KeyPress::spaceKey) }, { "select User/Preset 1" }, false },
        { "ctrl-return", { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0) }, {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        log.calls.clear();
        auto& popup = open (fortyRows ("User/Preset 2"));
        // The list gets focus only after the box is on screen, so keys sent earlier would go
        // elsewhere.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return popup.getListBox().hasKeyboardFocus (false); }))
            << "the list takes the focus once on screen";

        for (const auto& key : c.keys)
            pressKey (key);

        EXPECT_EQ (log.calls, c.calls);
        ASSERT_TRUE (pumpPostedMessages());
        EXPECT_EQ (box != nullptr && box->isVisible(), c.stillOpen);

        // Each case closes its box and waits until it is deleted before the next case opens a
        // fresh popup.
        if (auto* open = box.getComponent())
            open->exitModalState (0);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return box == nullptr; }));
    }
}

TEST_F (FocusedPopupWindow, CommandsCloseThePopupAndTheDisabledDeleteDoesNothingElse)
{
    struct Case
    {
        int kind;
        bool deleteEnabled;
        juce::StringArray calls;
    };
    // Each command row fires its callback and closes the box. The disabled delete fires nothing,
    // yet the wait below still expects the box to close.
    const Case cases[] = {
        { Row::saveCommand, true, { "save" } },
        { Row::deleteCommand, true, { "delete" } },
        { Row::deleteCommand, false, {} },
        { Row::selectUserIrsCommand, true, { "user irs" } },
        { Row::reloadDefaultIrsCommand, true, { "default irs" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        log.calls.clear();
        auto rows = withCommands (fortyRows ({}));
        rows.push_back (commandRow (Row::selectUserIrsCommand));
        rows.push_back (commandRow (Row::reloadDefaultIrsCommand));
        auto& popup = open (rows);
        popup.deleteEnabled = c.deleteEnabled;

        // Activates every row of this kind; each kind appears once in these rows.
        for (int i = 0; i < (int) popup.getVisibleRows().size(); ++i)
            if (popup.getVisibleRows()[(size_t) i].kind == c.kind)
                popup.activateRow (i);

        EXPECT_EQ (log.calls, c.calls);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return box == nullptr; }))
            << "every command closes the popup";
    }
}

TEST (PresetPopup, OpensWithTheCurrentPresetAsTheSecondVisibleRow)
{
    juce::Component host;
    FakePresetProvider store;
    Controller controller{ store, host, Controller::Style{} };
    ActionLog log;

    struct Case
    {
        const char* current;
        int expectedRow, expectedFirstVisibleRow;
    };
    const Case cases[] = {
        { "Gal/Preset 9", 20, 19 },
        { "Factory/Preset 1", 1, 0 },
        { "", -1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        auto popup = log.makePopup (controller, fortyRows (c.current));
        EXPECT_EQ (popup->getListBox().getSelectedRow(), c.expectedRow);
        EXPECT_EQ (popup->getListBox().getViewport()->getViewPositionY(), c.expectedFirstVisibleRow * 28);
    }

    auto rowsFirst = fortyRows ({});
    // A loose preset placed before any header and flagged current becomes row 0.
    rowsFirst.insert (rowsFirst.begin(), { Row::presetEntry, "Loose", "Loose", true });
    auto popup = log.makePopup (controller, rowsFirst);
    EXPECT_EQ (popup->getListBox().getSelectedRow(), 0) << "rows before the first header always show";
    EXPECT_EQ (popup->getListBox().getViewport()->getViewPositionY(), 0);
}

TEST (PresetPopup, FolderStateSurvivesInTheControllerFromOnePopupToTheNext)
{
    juce::Component host;
    FakePresetProvider store;
    Controller controller{ store, host, Controller::Style{} };
    ActionLog log;

    {
        auto popup = log.makePopup (controller, fortyRows ({}));
        const auto gal = indexOfRow (*popup, "Gal");
        // Collapsing Gal removes its 10 presets, leaving 30 rows; the second activation expands it
        // again.
        popup->activateRow (gal);
        EXPECT_EQ (popup->getVisibleRows().size(), 30u);
        popup->activateRow (gal);
        EXPECT_EQ (popup->getVisibleRows().size(), 40u) << "a second click expands it again";
        popup->activateRow (indexOfRow (*popup, "Zed"));
        EXPECT_EQ (popup->getListBox().getSelectedRow(), -1) << "a header is never left selected";
    }

    // at() throws for a folder that was never recorded, so these lines also check that both
    // toggled folders were stored.
    EXPECT_FALSE (controller.expandedFolders.at ("Zed"));
    EXPECT_TRUE (controller.expandedFolders.at ("Gal"));

    // A new popup built from the same rows starts with Zed still collapsed: 30 rows.
    auto reopened = log.makePopup (controller, fortyRows ({}));
    EXPECT_EQ (reopened->getVisibleRows().size(), 30u);
    EXPECT_EQ (indexOfRow (*reopened, "Zed/Preset 1"), -1);
}

TEST (PresetPopup, RowsShowTheCurrentPresetSelectedCommandsAndTheDarkDisabledDelete)
{
    juce::Component host;
    FakePresetProvider store;
    Controller controller{ store, host, Controller::Style{} };
    ActionLog log;
    // Rows: 0 is A (current), 1 is B, 2 the separator, 3 save, 4 delete.
    auto rows = withCommands ({ { Row::presetEntry, "User/A", "A", true }, { Row::presetEntry, "User/B", "B", false } });
    auto popup = log.makePopup (controller, rows);

    const auto paintRow = [&] (int row, bool selected) {
        return renderPainting (440, 28, [&] (juce::Graphics& g) { popup->paintListBoxItem (row, g, 440, 28, selected); });
    };
    const auto isDeleteInk = [] (juce::Colour c) { return c == juce::Colour (0xff1c1c1c); };
    const juce::Rectangle<int> textArea (10, 0, 300, 28);

    // The current preset gets the dark fill even when it is not selected, while being selected
    // alone gives an entry no fill.
    EXPECT_TRUE (pixelNear (paintRow (0, false), 300, 14, juce::Colour (0xff1c1c1c))) << "the current preset";
    EXPECT_TRUE (pixelNear (paintRow (1, true), 300, 14, juce::Colours::black)) << "a selected entry gets no fill";

    const auto save = 3, del = 4;
    EXPECT_TRUE (pixelNear (paintRow (save, true), 300, 14, juce::Colour (0xff1c1c1c))) << "a selected command";
    EXPECT_TRUE (pixelNear (paintRow (del, true), 300, 14, juce::Colour (0xff1c1c1c)));

    // With delete disabled, its row draws no selection fill, its text is drawn in the same dark
    // colour, and no pixel in it is bright.
    popup->deleteEnabled = false;
    const auto disabled = paintRow (del, true);
    EXPECT_TRUE (pixelNear (disabled, 300, 14, juce::Colours::black)) << "no selection fill while delete is disabled";
    EXPECT_GT (countPixels (disabled, textArea, isDeleteInk), 0) << "dark text";
    EXPECT_EQ (countPixels (disabled, textArea, [] (juce::Colour c) { return c.getBrightness() > 0.5f; }),
               0);
}
} // namespace
