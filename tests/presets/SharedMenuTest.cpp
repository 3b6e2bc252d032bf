/*
 * Tests the shared menu shown in a call-out box: its size, which rows run their action, and that
 * onDismiss runs once for each showing. The fixture shows a window as the active window, builds
 * requests anchored inside it with a dismissal counter, and sends mouse events through the
 * window's peer. Its destructor closes any box still open and pumps messages until a dismissal
 * arrives or nothing was ever opened.
 */
#include "presets/SharedMenu.h"
#include "support/ActiveWindow.h"
#include "support/MessagePump.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

using namespace huxDSP::presets;

namespace
{
class FocusedSharedMenuWindow : public ::testing::Test
{
protected:
    FocusedSharedMenuWindow()
    {
        window.setBounds (60, 40, 700, 600);
        EXPECT_TRUE (showAsActiveWindow (window));
    }

    ~FocusedSharedMenuWindow() override
    {
        closeSharedMenu (box);
        // Closing is completed by the message loop, so pending messages are pumped before the
        // window is destroyed.
        pumpMessagesUntil ([this] { return dismissals > 0 || opened == 0; });
    }

    SharedMenuRequest request (int anchorWidth, std::vector<SharedMenuItem> items)
    {
        SharedMenuRequest r;
        r.parent = &window;
        // The anchor sits at x 100, 40 pixels down, 40 high; only its width varies between
        // requests.
        r.anchor = { 100, 40, anchorWidth, 40 };
        r.items = std::move (items);
        r.onDismiss = [this] { ++dismissals; };
        return r;
    }

    void show (SharedMenuRequest r)
    {
        box = showSharedMenu (std::move (r));
        ++opened;
    }

    /** Presses and releases the left button at a point of the window. */
    void click (juce::Point<int> point)
    {
        sendMouseThroughPeer (window, point, juce::ModifierKeys::leftButtonModifier);
        sendMouseThroughPeer (window, point, {});
    }

    // Rows are 28 pixels high below a 4-pixel inset, so row 2's centre is 4 + 56 + 14 = 74 pixels
    // below the box's top; an x of 60 falls inside every row.
    juce::Point<int> rowCentre (int row) const
    {
        return box->getPosition() + juce::Point<int> (60, 4 + row * 28 + 14);
    }

    juce::Component window;
    // A SafePointer becomes null once the box is deleted, which the tests wait on.
    juce::Component::SafePointer<juce::CallOutBox> box;
    int opened = 0;
    int dismissals = 0;
    juce::StringArray calls;
};

std::vector<SharedMenuItem> items (int count)
{
    std::vector<SharedMenuItem> result;
    for (int i = 0; i < count; ++i)
        result.push_back ({ "Item " + juce::String (i), false, false, true, {} });
    return result;
}

TEST_F (FocusedSharedMenuWindow, IsAtLeast220WideAndShowsAtMostFifteenRows)
{
    struct Case
    {
        int anchorWidth, numItems, expectedWidth, expectedHeight;
    };
    // The width is the anchor's but never below 220. The height is 28 per row plus 8, capped at 15
    // rows, so 40 items give 15 * 28 + 8 = 428.
    const Case cases[] = {
        { 150, 3, 220, 3 * 28 + 8 },
        { 300, 3, 300, 3 * 28 + 8 },
        { 320, 40, 320, 15 * 28 + 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.anchorWidth);
        show (request (c.anchorWidth, items (c.numItems)));
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getWidth(), c.expectedWidth) << "the box has no border of its own";
        EXPECT_EQ (box->getHeight(), c.expectedHeight);
        closeSharedMenu (box);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return dismissals == opened; }));
    }
}

TEST_F (FocusedSharedMenuWindow, EnabledItemsRunAndCloseDisabledItemsAndSeparatorsDoNothing)
{
    std::vector<SharedMenuItem> rows = {
        { "Run", false, false, true, [this] { calls.add ("run"); } },
        { "Dimmed", false, false, false, [this] { calls.add ("dimmed"); } },
        { {}, false, true, true, [this] { calls.add ("separator"); } },
        { "Ticked", true, false, true, [this] { calls.add ("ticked"); } },
    };
    auto r = request (300, rows);
    show (r);

    // Rows 1 and 2 are the dimmed item and the separator; neither may run its action.
    click (rowCentre (1));
    click (rowCentre (2));
    EXPECT_TRUE (calls.isEmpty());

    // A ticked item still runs its action and closes the menu.
    click (rowCentre (3));
    EXPECT_EQ (calls, juce::StringArray ("ticked"));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return box == nullptr; }));
    EXPECT_EQ (dismissals, 1);

    // The same request is shown again to run the first row.
    show (r);
    click (rowCentre (0));
    EXPECT_EQ (calls, juce::StringArray ({ "ticked", "run" }));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return box == nullptr; }));
    EXPECT_EQ (dismissals, 2);
}

TEST_F (FocusedSharedMenuWindow, OnDismissRunsOnceHoweverTheMenuCloses)
{
    // A click outside: the box ignores clicks in its first 200 ms, so keep clicking until it goes.
    show (request (150, items (3)));
    ASSERT_TRUE (pumpMessagesUntil ([this] {
        click ({ 650, 550 });
        return box == nullptr; }));
    EXPECT_EQ (dismissals, 1);

    show (request (150, items (3)));
    // A second close of the same box must not add a dismissal.
    closeSharedMenu (box);
    closeSharedMenu (box);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return dismissals == 2; }));

    show (request (150, items (3)));
    click (rowCentre (1));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return dismissals == 3; }));
    // No modal component may be left once the menu has closed.
    EXPECT_FALSE (juce::Component::getCurrentlyModalComponent() != nullptr);
}
} // namespace
