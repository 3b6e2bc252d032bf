/*
 * Tests the SFX view's image buttons bound to the delayOn bool parameter of a test tree.
 * ImageToggleButton draws its picture always, or with drawOnlyWhenOn only in the state the
 * inverted flag selects. ImageStateButton draws one of two pictures chosen by the state. Further
 * tests cover how a picture is scaled and cropped to fill the control, and that a click reaches
 * the parameter through its attachment on a later message-loop turn. An unknown id leaves the
 * button toggling with no writes. Solid 8 x 8 pictures make drawn pixels easy to count as
 * non-black.
 */
#include "editor/views/sfx/ImageStateButton.h"
#include "editor/views/sfx/ImageToggleButton.h"
#include "support/ImageRendering.h"
#include "support/MessagePump.h"
#include "support/ParameterActivityRecorder.h"
#include "support/ParameterTreeHost.h"
#include "support/PixelChecks.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour red (0xffd02020), green (0xff20c040), blue (0xff2040d0), yellow (0xffe0d020);

juce::AudioProcessorValueTreeState::ParameterLayout rackSwitch()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ "delayOn", 1 }, "Delay On", false));
    return layout;
}

juce::Image solid (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 8, 8, false);
    image.clear (image.getBounds(), colour);
    return image;
}

void setSwitch (ParameterTreeHost& host, bool on)
{
    // Writes the normalised value, 1 for on, through setValueNotifyingHost so the tree's
    // listeners, and through them the buttons, see the change.
    host.tree.getParameter ("delayOn")->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

int paintedPixels (juce::Component& control)
{
    const auto image = renderComponent (control);
    // A 20 x 20 control fully covered by a picture gives 400.
    return countPixels (image, image.getBounds(), [] (juce::Colour p) { return p != juce::Colours::black; });
}

TEST (ImageToggleButton, DrawsItsPictureAlwaysOrOnlyWhileOnOrWhileOffWhenInverted)
{
    struct Case
    {
        bool drawOnlyWhenOn, inverted, on, drawn;
    };
    // With drawOnlyWhenOn the picture shows only when on differs from inverted: on and not
    // inverted, or off and inverted. Without it, the picture shows in every state.
    const Case cases[] = {
        { false, false, false, true },
        { false, false, true, true },
        { false, true, false, true },
        { false, true, true, true },
        { true, false, false, false },
        { true, false, true, true },
        { true, true, false, true },
        { true, true, true, false },
    };

    for (const auto& c : cases)
    {
        ParameterTreeHost host (rackSwitch());
        SFXView::ImageToggleButton control (host.tree, "delayOn", solid (green), c.drawOnlyWhenOn);
        control.inverted = c.inverted;
        control.setSize (20, 20);
        setSwitch (host, c.on);

        EXPECT_EQ (paintedPixels (control), c.drawn ? 400 : 0)
            << "drawOnlyWhenOn " << c.drawOnlyWhenOn << ", inverted " << c.inverted << ", on " << c.on;
    }
}

TEST (ImageStateButton, DrawsThePictureOfItsStateAndNothingForAnInvalidOne)
{
    ParameterTreeHost host (rackSwitch());
    SFXView::ImageStateButton modes (host.tree, "delayOn", solid (red), solid (blue));
    // onlyOn has an empty picture for the off state, so it paints nothing while delayOn is off and
    // blue once it is on.
    SFXView::ImageStateButton onlyOn (host.tree, "delayOn", {}, solid (blue));
    for (auto* control : { &modes, &onlyOn })
        control->setSize (20, 20);

    EXPECT_TRUE (pixelNear (renderComponent (modes), 10, 10, red, 1));
    EXPECT_EQ (paintedPixels (onlyOn), 0);

    setSwitch (host, true);
    EXPECT_TRUE (pixelNear (renderComponent (modes), 10, 10, blue, 1));
    EXPECT_TRUE (pixelNear (renderComponent (onlyOn), 10, 10, blue, 1));
}

TEST (ImageToggleButton, FillsItsBoundsKeepingThePicturesShapeAndCropsTheRest)
{
    // Four 10-pixel columns: in a 40 x 40 control the picture is scaled twice, centred, and
    // only its two middle columns show.
    juce::Image picture (juce::Image::ARGB, 40, 20, false);
    const juce::Colour columns[] = { red, green, blue, yellow };
    for (int i = 0; i < 4; ++i)
        picture.clear ({ 10 * i, 0, 10, 20 }, columns[i]);

    ParameterTreeHost host (rackSwitch());
    SFXView::ImageToggleButton control (host.tree, "delayOn", picture, false);
    control.setSize (40, 40);

    const auto image = renderComponent (control);
    // Doubled, the 40 x 20 picture is 80 x 40, and centring shifts it 20 pixels left. Green then
    // spans x 0..20 and blue x 20..40, and the full height is covered.
    EXPECT_TRUE (pixelNear (image, 10, 20, green, 2));
    EXPECT_TRUE (pixelNear (image, 30, 20, blue, 2));
    EXPECT_TRUE (pixelNear (image, 10, 1, green, 2)) << "no band above the picture";
}

TEST (ImageToggleButton, AClickWritesTheParameterThroughTheAttachment)
{
    ParameterTreeHost host (rackSwitch());
    ParameterActivityRecorder recorder (host);
    SFXView::ImageToggleButton control (host.tree, "delayOn", solid (green), true);
    control.setSize (20, 20);

    control.mouseDown (makeMouseEvent (control, { 10.0f, 10.0f }));
    // The click toggles through a posted message, so the loop is pumped until the raw value passes
    // 0.5. The attachment wraps the write in one balanced gesture, and drawOnlyWhenOn then lets
    // the picture show.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return host.tree.getRawParameterValue ("delayOn")->load() > 0.5f; }));
    EXPECT_EQ (recorder.of ("delayOn").gestureBegins, 1);
    EXPECT_TRUE (recorder.gesturesBalanced());
    EXPECT_EQ (paintedPixels (control), 400);
}

TEST (ImageToggleButton, AnUnknownIdLeavesTheSwitchUnbound)
{
    ParameterTreeHost host (rackSwitch());
    ParameterActivityRecorder recorder (host);
    SFXView::ImageToggleButton control (host.tree, "noSuchSwitch", solid (green), true);
    control.setSize (20, 20);

    control.mouseDown (makeMouseEvent (control, { 10.0f, 10.0f }));
    // With no parameter of that id, the toggle still flips its own state on a later message, yet
    // the tree receives no write.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return control.getToggle().getToggleState(); }));
    EXPECT_EQ (recorder.totalWrites(), 0);
}
} // namespace
