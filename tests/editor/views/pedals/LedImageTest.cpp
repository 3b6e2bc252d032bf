/*
 * Tests that LedImage paints its picture only while the foot switch it watches is on, and that a
 * click on it toggles that switch on a later turn of the message loop. Any pixel that is not black
 * counts as lit.
 */
#include "editor/views/pedals/LedImage.h"
#include "support/ImageRendering.h"
#include "support/MessagePump.h"
#include "support/PixelChecks.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
TEST (LedImage, ShowsItsPictureOnlyWhileTheSwitchIsOnAndAClickTogglesTheSwitchLater)
{
    const juce::Colour green (0xff20c040);
    juce::Image picture (juce::Image::ARGB, 4, 4, false);
    picture.clear (picture.getBounds(), green);

    juce::ToggleButton footSwitch;
    footSwitch.setClickingTogglesState (true);
    PedalsView::LedImage lamp (footSwitch, picture);
    lamp.setSize (24, 24);

    const auto lit = [&lamp] { return countPixels (renderComponent (lamp), { 0, 0, 24, 24 }, [] (juce::Colour p) { return p != juce::Colours::black; }); };
    EXPECT_EQ (lit(), 0) << "switch off";

    lamp.mouseDown (makeMouseEvent (lamp, { 12.0f, 12.0f }));
    EXPECT_FALSE (footSwitch.getToggleState()) << "the click arrives on a later turn of the message loop";
    // Only after pumping the loop does the switch turn on; all 576 pixels then show the 4 x 4
    // picture stretched over 24 x 24.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return footSwitch.getToggleState(); }));
    EXPECT_EQ (lit(), 24 * 24);
    EXPECT_TRUE (pixelNear (renderComponent (lamp), 12, 12, green, 1));

    // An empty picture draws nothing even though the switch is now on.
    PedalsView::LedImage withoutPicture (footSwitch, {});
    withoutPicture.setSize (24, 24);
    EXPECT_EQ (countPixels (renderComponent (withoutPicture), { 0, 0, 24, 24 }, [] (juce::Colour p) { return p != juce::Colours::black; }), 0) << "switch on, no picture";
}
} // namespace
