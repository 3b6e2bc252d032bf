/*
 * Checks that a dialog button's fill blends from its rest colour to its hover colour and back over
 * 150 ms of a faked UI clock, sampling one pixel near the button's left edge after each step.
 */
#include "presets/DialogButton.h"
#include "support/ImageRendering.h"
#include "support/MessagePump.h"
#include "support/PixelChecks.h"
#include "support/SyntheticMouse.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

namespace
{
using huxDSP::presets::DialogButton;

const juce::Colour restFill (0xff2d2d2d);
const juce::Colour hoverFill (0xffd368ac);

/** The button's fill, left of its text. */
juce::Colour fillOf (DialogButton& button)
{
    // The point (8, 16) sits at mid-height of the 128 x 32 bounds the test gives, near the left
    // edge.
    return renderComponent (button).getPixelAt (8, 16);
}

TEST (DialogButton, HoverBlendsTheFillIn150msOnTheUiClock)
{
    UiClock::ScopedFake clock;
    DialogButton button ("OK");
    button.setBounds (0, 0, 128, 32);
    EXPECT_TRUE (pixelNear (renderComponent (button), 8, 16, restFill, 1));

    const auto expectFillAfter = [&] (int ms, juce::Colour expected) {
        clock.advanceMs (ms);
        // The blend moves on the button's timer: wait until it has read the new time.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return pixelNear (renderComponent (button), 8, 16, expected, 2); }))
            << "after " << ms << " ms: #" << fillOf (button).toDisplayString (true) << ", expected #" << expected.toDisplayString (true);
    };

    button.mouseEnter (makeMouseEvent (button, { 8.0f, 16.0f }, {}));
    // 75 ms of the 150 ms blend is half way, so the fill is the even mix of rest and hover; a
    // second 75 ms reaches the full hover colour.
    expectFillAfter (75, restFill.interpolatedWith (hoverFill, 0.5f));
    expectFillAfter (75, hoverFill);

    button.mouseExit (makeMouseEvent (button, { 8.0f, 16.0f }, {}));
    expectFillAfter (75, restFill.interpolatedWith (hoverFill, 0.5f));
    // Leaving runs the blend back: 75 ms returns to half way, then 100 ms, more than the 75 left,
    // lands on the rest colour.
    expectFillAfter (100, restFill);
}
} // namespace
