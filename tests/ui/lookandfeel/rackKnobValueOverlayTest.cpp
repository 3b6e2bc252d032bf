/*
 * Tests rackKnobValueOverlay, which appears over a rack knob when the knob itself is pressed,
 * fades in, holds after release, fades out and hides, and shows text from the function it is
 * given. The fixture puts the knob and the overlay, as siblings with the same bounds, in a
 * temporary desktop window. A fake clock and stepAt, which takes milliseconds since the fixture's
 * start, let each test step the animation to exact times. Judging by the steps checked, the
 * constructor's 1500, 50 and 150 are the hold, fade-in and fade-out times in milliseconds.
 */
#include "support/ImageRendering.h"
#include "support/PixelChecks.h"
#include "support/SyntheticMouse.h"
#include "ui/lookandfeel/UiClock.h"
#include "ui/lookandfeel/rackKnobValueOverlay.h"

#include <gtest/gtest.h>

namespace
{
using State = rackKnobValueOverlay::State;

constexpr float alphaTolerance = 1.0f / 255.0f;

/** A rack knob with a child in its top-left corner and its overlay, in a small window on the
    test display: presses and releases reach the knob through the window, as a user's do,
    without moving the display's pointer. */
class OverlayOverAKnob : public ::testing::Test
{
protected:
    OverlayOverAKnob()
    {
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.setRange (0.0, 100.0, 1.0);
        knob.setValue (42.0, juce::dontSendNotification);
        knob.setBounds (20, 20, 120, 120);
        knob.addAndMakeVisible (knobChild);
        knobChild.setBounds (0, 0, 30, 30);
        knob.onValueChange = [this] { ++savedCallbackCalls; };
        window.addAndMakeVisible (knob);

        // With emptyText set the function returns an empty string; otherwise the rounded value
        // plus " ms".
        overlay = std::make_unique<rackKnobValueOverlay> (knob, [this] { return emptyText ? juce::String() : juce::String (juce::roundToInt (knob.getValue())) + " ms"; }, 1500, 50, 150);
        // Added hidden, so the overlay shows only after a press.
        window.addChildComponent (*overlay);
        overlay->setBounds (knob.getBounds());

        window.setBounds (900, 700, 160, 160);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
    }

    // Destroys the overlay first, while the knob and window it was given still exist.
    ~OverlayOverAKnob() override { overlay.reset(); }

    void press (juce::Point<int> at = { 80, 80 }) { sendMouseThroughPeer (window, at, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<int> at = { 80, 80 }) { sendMouseThroughPeer (window, at, juce::ModifierKeys()); }
    void stepAt (int ms) { overlay->step (start + (juce::uint32) ms); }

    UiClock::ScopedFake clock;
    // Read after the fake clock is made, since members start in declaration order.
    const juce::uint32 start = clock.getMs();
    juce::Component window, knobChild;
    juce::Slider knob;
    std::unique_ptr<rackKnobValueOverlay> overlay;
    bool emptyText = false;
    int savedCallbackCalls = 0;
};

TEST_F (OverlayOverAKnob, FadesInOnPressHoldsAfterReleaseAndFadesOut)
{
    EXPECT_FALSE (overlay->isVisible());
    press();
    EXPECT_EQ (overlay->getState(), State::fadingIn);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getAlpha(), 0.0f);
    EXPECT_EQ (overlay->getText(), "42 ms");

    // 25 ms into the 50 ms fade in gives alpha 0.5.
    stepAt (25);
    EXPECT_NEAR (overlay->getAlpha(), 0.5f, alphaTolerance);
    stepAt (50);
    EXPECT_EQ (overlay->getState(), State::shown);
    EXPECT_EQ (overlay->getAlpha(), 1.0f);

    // The release comes 100 ms after the press, so the hold runs from 100 to 1600 and the 150 ms
    // fade out is half done at 1675.
    clock.advanceMs (100);
    release();
    EXPECT_EQ (overlay->getState(), State::holding);
    stepAt (100 + 1499);
    EXPECT_EQ (overlay->getState(), State::holding);
    stepAt (100 + 1500);
    EXPECT_EQ (overlay->getState(), State::fadingOut);
    stepAt (100 + 1575);
    EXPECT_NEAR (overlay->getAlpha(), 0.5f, alphaTolerance);
    stepAt (100 + 1650);
    EXPECT_EQ (overlay->getState(), State::hidden);
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_EQ (overlay->getAlpha(), 0.0f);
}

TEST_F (OverlayOverAKnob, QuickReleaseHoldsThePartialAlphaThenFadesFromOne)
{
    press();
    // Released 20 ms into the fade in, at alpha 20/50 = 0.4. The hold keeps that alpha, but the
    // fade out starts from 1, so 1 ms in it reads 1 − 1/150.
    stepAt (20);
    clock.advanceMs (30);
    release();
    stepAt (1000);
    EXPECT_EQ (overlay->getState(), State::holding);
    EXPECT_NEAR (overlay->getAlpha(), 0.4f, alphaTolerance);

    stepAt (30 + 1500);
    stepAt (30 + 1501);
    EXPECT_NEAR (overlay->getAlpha(), 1.0f - 1.0f / 150.0f, alphaTolerance);
}

TEST_F (OverlayOverAKnob, PressWhileItFadesOutShowsItAtOnce)
{
    press();
    release();
    stepAt (1500);
    stepAt (1600);
    ASSERT_EQ (overlay->getState(), State::fadingOut);

    // A press during the fade out skips the fade in and goes straight to shown at full alpha.
    press();
    EXPECT_EQ (overlay->getState(), State::shown);
    EXPECT_EQ (overlay->getAlpha(), 1.0f);
    release();
}

TEST_F (OverlayOverAKnob, HearsTheKnobItselfNotItsChildren)
{
    // The child covers the knob's top-left 30 by 30. Window point 30,30 lands on the child at
    // 10,10, and a press there must not wake the overlay.
    press ({ 30, 30 }); // on the child
    EXPECT_EQ (overlay->getState(), State::hidden);
    EXPECT_FALSE (overlay->isVisible());
    release ({ 30, 30 });
    EXPECT_EQ (overlay->getState(), State::hidden);
}

TEST_F (OverlayOverAKnob, FollowsTheValueWhileVisibleAfterTheSavedCallback)
{
    // While hidden, the saved callback still runs but the text function is not called.
    knob.setValue (60.0, juce::sendNotificationSync);
    EXPECT_EQ (savedCallbackCalls, 1);
    EXPECT_EQ (overlay->getText(), "") << "hidden: not asked for text";

    press();
    knob.setValue (61.0, juce::sendNotificationSync);
    EXPECT_EQ (savedCallbackCalls, 2);
    EXPECT_EQ (overlay->getText(), "61 ms");
    release();
}

TEST_F (OverlayOverAKnob, GivesTheKnobBackWhenDestroyed)
{
    overlay.reset();
    press();
    release();
    // After the overlay is gone, presses do nothing to it and a value change runs the saved
    // callback exactly once.
    knob.setValue (10.0, juce::sendNotificationSync);
    EXPECT_EQ (savedCallbackCalls, 1);
}

TEST_F (OverlayOverAKnob, PaintsADarkDiscInsideTheInsetWithTheTextInWhite)
{
    press();
    release();
    // The overlay is 120 by 120, so 60,16 is inside the disc, 6,60 is in the inset, and 15,15 lies
    // in the inset square but outside the circle.
    const auto image = renderComponent (*overlay, juce::Colours::white);

    // Black at alpha 166 over white.
    EXPECT_TRUE (pixelNear (image, 60, 16, juce::Colour (0xff595959), 2)) << "inside the disc";
    EXPECT_TRUE (pixelNear (image, 6, 60, juce::Colours::white)) << "in the 12 px inset";
    EXPECT_TRUE (pixelNear (image, 15, 15, juce::Colours::white)) << "beside the disc";
    // More than 10 near-white pixels in the middle band show the text was drawn.
    const auto whiteText = countPixels (image, { 24, 45, 72, 30 }, [] (juce::Colour c) { return c.getBrightness() > 0.9f; });
    EXPECT_GT (whiteText, 10);
}

TEST_F (OverlayOverAKnob, EmptyTextPaintsNothing)
{
    emptyText = true;
    press();
    release();
    ASSERT_TRUE (overlay->isVisible());
    const auto image = renderComponent (*overlay, juce::Colours::white);
    // With empty text, not even the disc is painted.
    EXPECT_EQ (countPixels (image, image.getBounds(), [] (juce::Colour c) { return c != juce::Colours::white; }), 0);
}
} // namespace
