/*
 * Tests TabButton's click routing and its painting. CallLog hooks the button's three callbacks and
 * records each call in order, so tests compare whole sequences. Press routing is checked by
 * calling the mouse handlers directly. The double-click test instead sends presses through the
 * peer of a temporary desktop window, as a user's clicks arrive. The painting cases give the
 * button solid 6 by 4 icons and read the colour at its centre.
 */
#include "ui/lookandfeel/TabButton.h"
#include "support/ImageRendering.h"
#include "support/PixelChecks.h"
#include "support/SyntheticMouse.h"
#include "ui/lookandfeel/HoverFades.h"

#include <gtest/gtest.h>

namespace
{
constexpr int left = juce::ModifierKeys::leftButtonModifier;

struct CallLog
{
    void attach (TabButton& button)
    {
        // The lambdas hold this, so the log must stay alive while the button can still call them.
        button.onClick = [this] { calls.add ("click"); };
        button.onRightClick = [this] { calls.add ("right"); };
        button.onDoubleClick = [this] { calls.add ("double"); };
    }

    juce::StringArray calls;
};

TEST (TabButton, PressCallsOnRightClickForTheRightButtonOrCtrlElseOnClick)
{
    // A right button press or a ctrl left press counts as a right click; shift alone does not.
    const std::pair<int, const char*> cases[] = {
        { left, "click" },
        { left | juce::ModifierKeys::shiftModifier, "click" },
        { juce::ModifierKeys::rightButtonModifier, "right" },
        { left | juce::ModifierKeys::ctrlModifier, "right" },
    };

    for (auto [mods, expected] : cases)
    {
        TabButton button;
        button.setSize (72, 48);
        CallLog log;
        log.attach (button);
        button.mouseDown (makeMouseEvent (button, { 10.0f, 10.0f }, mods));
        button.mouseUp (makeMouseEvent (button, { 10.0f, 10.0f }, mods));
        // Each case sends a press and a release, yet expects one call in total.
        EXPECT_EQ (log.calls, juce::StringArray (expected)) << "modifiers " << mods;
    }

    // Pressing and double-clicking a button with no callbacks set must go through without failing.
    TabButton withoutCallbacks;
    withoutCallbacks.mouseDown (makeMouseEvent (withoutCallbacks, {}, left));
    withoutCallbacks.mouseDoubleClick (makeMouseEvent (withoutCallbacks, {}, left, 2));
}

TEST (TabButton, DoubleClickCallsOnClickForEachPressThenOnDoubleClick)
{
    juce::Component window;
    TabButton button;
    button.setBounds (10, 10, 72, 48);
    window.addAndMakeVisible (button);
    // The button sits at 10,10 in the window, so window point 40,30 is at 30,20 on the button.
    window.setBounds (900, 100, 100, 80);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    CallLog log;
    log.attach (button);

    // Two press and release pairs: the first press gives a click, and the second gives a click and
    // then a double click.
    for (int press = 0; press < 2; ++press)
    {
        sendMouseThroughPeer (window, { 40, 30 }, left);
        sendMouseThroughPeer (window, { 40, 30 }, {});
    }
    EXPECT_EQ (log.calls, juce::StringArray ({ "click", "click", "double" }));
}

juce::Image solidImage (juce::Colour colour)
{
    // Left uncleared at construction because the next line fills it with the colour.
    juce::Image image (juce::Image::ARGB, 6, 4, false);
    image.clear (image.getBounds(), colour);
    return image;
}

TEST (TabButton, DrawsTheIconOfItsStateAndAGlowOnlyWhileHoveredAndEnabled)
{
    const juce::Colour onColour (0xff208040), offColour (0xff903020);
    const auto glowOverBlack = juce::Colour (0xff262626); // white at alpha round (0.15 x 255) = 38

    struct Case
    {
        const char* label;
        bool bypassed;
        bool validOffIcon;
        bool hovered;
        bool enabledWhenPainted;
        juce::Colour centre;
    };
    // Bypassed picks the off icon. With no valid off icon only the glow can show, and disabling
    // the button after hovering removes the glow even though the hover amount stays 1.
    const Case cases[] = {
        { "active", false, true, false, true, onColour },
        { "bypassed", true, true, false, true, offColour },
        { "bypassed without an off icon, hovered: glow only", true, false, true, true, glowOverBlack },
        { "hovered, then disabled: no glow", true, false, true, false, juce::Colours::black },
    };

    for (const auto& c : cases)
    {
        TabButton button;
        button.setSize (72, 48);
        button.setIcons (c.validOffIcon ? solidImage (offColour) : juce::Image(), solidImage (onColour));
        button.setBypassed (c.bypassed);
        if (c.hovered)
        {
            // Forcing hover and stepping the fades by 0.15 s must bring the hover amount to 1
            // before painting, which the assert checks.
            setHoverForced (button, true);
            stepHoverFades (0.15f);
            ASSERT_EQ (getHoverAmount (button, false), 1.0f);
        }
        button.setEnabled (c.enabledWhenPainted);

        const auto image = renderComponent (button);
        EXPECT_TRUE (pixelNear (image, 36, 24, c.centre, 1)) << c.label;
        if (c.hovered && c.enabledWhenPainted)
        {
            // The corner pixel is darker than the centre only if the glow has rounded corners.
            EXPECT_LT (image.getPixelAt (0, 0).getBrightness(), image.getPixelAt (36, 24).getBrightness()) << "rounded corners";
        }
    }
}
} // namespace
