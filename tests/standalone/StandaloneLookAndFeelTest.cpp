/*
 * Checks the standalone look-and-feel helpers: the hover amount read from a component property,
 * and the HoverAnimator that writes that property over fake time. It also checks the button fills
 * mixed from hover, press, toggle, enablement and danger properties, and the painting of rounded
 * buttons. The settings part covers the level meter's blocks, where popups attach and how wide
 * ticked popup items are. Component properties link these pieces: animators and tests store values
 * under standaloneProperties keys, and the look-and-feel functions read them back when painting.
 */
#include "support/ImageRendering.h"
#include "support/PixelChecks.h"

#include "standalone/ButtonLookAndFeel.h"
#include "standalone/HoverAnimator.h"
#include "standalone/SettingsLookAndFeel.h"
#include "standalone/StandalonePalette.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

using namespace juce::galdren_standalone;

namespace
{
namespace props = standaloneProperties;

juce::MouseEvent mouseEventFor (juce::Component& component)
{
    // The component is both event and originator, so HoverAnimator's mouse handlers can be called
    // directly, with no window or peer.
    return { juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, juce::Time(), {}, juce::Time(), 1, false };
}

TEST (StandaloneHoverAmount, FollowsTheAnimatedAmountOfEnabledControls)
{
    struct Case
    {
        const char* name;
        juce::var stored; // void: no property
        bool highlighted, enabled, parentEnabled;
        float expected;
    };

    // Without a stored amount the highlighted flag gives 1 or 0. A stored amount is clamped to 0
    // to 1, and a disabled control or parent gives 0 whatever is stored.
    const Case cases[] = {
        { "no animator, highlighted", {}, true, true, true, 1.0f },
        { "no animator, not highlighted", {}, false, true, true, 0.0f },
        { "half way", 0.5, false, true, true, 0.5f },
        { "above one", 1.7, false, true, true, 1.0f },
        { "below zero", -0.2, true, true, true, 0.0f },
        { "disabled", 1.0, true, false, true, 0.0f },
        { "disabled parent", 1.0, true, true, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component parent, child;
        parent.addAndMakeVisible (child);
        if (! c.stored.isVoid())
            child.getProperties().set (props::hoverAlpha, c.stored);
        child.setEnabled (c.enabled);
        // A JUCE component counts as enabled only if its parent is, so disabling the parent also
        // zeroes the child's amount.
        parent.setEnabled (c.parentEnabled);

        EXPECT_FLOAT_EQ (getStandaloneHoverAmount (child, c.highlighted), c.expected);
    }
}

TEST (HoverAnimator, FadesFromWhereItStandsAndThenLeavesTheTick)
{
    UiClock::ScopedFake clock;
    juce::Component component;
    attachHoverAnimator (component);
    // The holder and the amount make two properties. Attaching again adds neither.
    attachHoverAnimator (component); // a second call keeps the first holder
    ASSERT_EQ (component.getProperties().size(), 2); // the holder and the amount
    EXPECT_EQ ((double) component.getProperties()[props::hoverAlpha], 0.0);

    HoverAnimator animator (component);
    const auto amount = [&component] { return (double) component.getProperties()[props::hoverAlpha]; };

    animator.mouseEnter (mouseEventFor (component));
    EXPECT_TRUE (animator.isFading());
    clock.advanceMs (75);
    animator.step();
    // Entering fades from 0 to 1 over 150 ms, so 75 ms gives 0.5.
    EXPECT_NEAR (amount(), 0.5, 1.0e-6);

    animator.mouseExit (mouseEventFor (component));
    // The fade always lasts 150 ms from wherever it stands. From 0.5 the rate is 0.5/150 per ms,
    // so the values are 0.25 after 75 ms, 0.5 - 149/300 ≈ 0.0033 after 149 ms and 0 at 150 ms.
    for (auto [step, expected] : { std::pair { 0, 0.5 }, std::pair { 75, 0.25 }, std::pair { 74, 0.0033333 }, std::pair { 1, 0.0 } })
    {
        clock.advanceMs (step);
        animator.step();
        EXPECT_NEAR (amount(), expected, 1.0e-6) << "after " << step << " ms more";
    }
    EXPECT_FALSE (animator.isFading());
}

TEST (HoverAnimator, StopsWhenItsComponentIsGone)
{
    auto component = std::make_unique<juce::Component>();
    HoverAnimator animator (*component);
    animator.mouseEnter (mouseEventFor (*component));
    component.reset();

    // The component is gone before the first tick, so the step ends the fade instead of writing to
    // it.
    animator.step();
    EXPECT_FALSE (animator.isFading());
}

TEST (ButtonLookAndFeel, FillsFollowHoverPressDangerAndEnablement)
{
    struct Case
    {
        const char* name;
        double hover;
        bool down, toggledOn, enabled;
        const char* dangerProperty; // nullptr: none
        double dangerAlpha;         // < 0: not set
        juce::uint32 expected;
    };

    // Danger colours apply to a toggled-on button with dangerWhenOn, or a toggled-off one with
    // dangerWhenOff. An unset dangerAlpha counts as full weight, and 0 gives the plain fill. A
    // disabled button keeps the resting colour at alpha 0x73.
    const Case cases[] = {
        { "resting", 0.0, false, false, true, nullptr, -1, 0xff2d2d2d },
        { "hovered", 1.0, false, false, true, nullptr, -1, 0xff4c4c4c },
        { "pressed while hovered", 1.0, true, false, true, nullptr, -1, 0xff525252 },
        { "danger when on, on", 0.0, false, true, true, props::dangerWhenOn, 1.0, 0xff952020 },
        { "danger when on, default weight", 0.0, false, true, true, props::dangerWhenOn, -1, 0xff952020 },
        { "danger hovered", 1.0, false, true, true, props::dangerWhenOn, 1.0, 0xffb03030 },
        { "danger faded out", 0.0, false, true, true, props::dangerWhenOn, 0.0, 0xff2d2d2d },
        { "danger when on, off", 0.0, false, false, true, props::dangerWhenOn, 1.0, 0xff2d2d2d },
        { "danger when off, off", 0.0, false, false, true, props::dangerWhenOff, 1.0, 0xff952020 },
        { "disabled", 1.0, false, false, false, nullptr, -1, 0x732d2d2d },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton button;
        button.getProperties().set (props::hoverAlpha, c.hover);
        button.setToggleState (c.toggledOn, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        if (c.dangerProperty != nullptr)
            button.getProperties().set (c.dangerProperty, true);
        if (c.dangerAlpha >= 0)
            button.getProperties().set (props::dangerAlpha, c.dangerAlpha);

        // The second argument is false throughout, so the hovered cases differ only by the stored
        // hover amount.
        EXPECT_EQ (ButtonLookAndFeel::getButtonFill (button, false, c.down).getARGB(), c.expected);
    }
}

TEST (ButtonLookAndFeel, PaintsRoundedButtonsWithDimmedTextWhenDisabled)
{
    ButtonLookAndFeel lookAndFeel;
    juce::TextButton button ("LIVE");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (112, 32);

    const auto enabled = renderComponent (button, juce::Colours::black);
    // Near the top centre the fill shows. The black corner at (0, 0) shows the rounding.
    EXPECT_TRUE (pixelNear (enabled, 56, 3, StandalonePalette::buttonFill, 1));
    EXPECT_TRUE (pixelNear (enabled, 0, 0, juce::Colours::black, 1)); // rounded corner
    EXPECT_GT (countPixels (enabled, button.getLocalBounds(), [] (juce::Colour c) { return c.getBrightness() > 0.9f; }), 20);

    button.setEnabled (false);
    const auto disabled = renderComponent (button, juce::Colours::black);
    // Disabled, no pixel is brighter than 0.5, so the label text is dimmed as well.
    EXPECT_EQ (countPixels (disabled, button.getLocalBounds(), [] (juce::Colour c) { return c.getBrightness() > 0.5f; }), 0);
    button.setLookAndFeel (nullptr);
}

TEST (SettingsLookAndFeel, MeterLightsBlocksToTheNearestHalfEven)
{
    SettingsLookAndFeel lookAndFeel;
    constexpr int width = 142, height = 24; // blocks 14.857 wide, 5 apart

    // Seven blocks, each lit to the nearest half, even. A level of 0.5 gives 3.5 blocks, which
    // rounds to 4. A level of 1 lights all 7.
    for (auto [level, lit] : { std::pair { 0.0f, 0 }, std::pair { 0.5f, 4 }, std::pair { 1.0f, 7 } })
    {
        SCOPED_TRACE (level);
        const auto image = renderPainting (width, height, [&] (juce::Graphics& g) { lookAndFeel.drawLevelMeter (g, width, height, level); });

        for (int block = 0; block < 7; ++block)
        {
            const auto x = juce::roundToInt ((float) block * (((float) width - 32.0f) / 7.0f + 5.0f) + 1.0f + 7.0f);
            // Unlit blocks show the field background. The seventh lit block uses the peak colour
            // and the others the lit colour.
            const auto expected = block >= lit ? StandalonePalette::fieldBackground : (block == 6 ? StandalonePalette::meterPeak : StandalonePalette::meterLit);
            EXPECT_TRUE (pixelNear (image, x, height / 2, expected, 1)) << "block " << block;
        }
    }
}

TEST (SettingsLookAndFeel, PopupsOpenInsideTheWindowContent)
{
    juce::DocumentWindow window ("test", juce::Colours::black, 0, false);
    auto* content = new juce::Component();
    juce::Component panel;
    juce::ComboBox box;
    // The window takes ownership of the content, which is why it is created with new.
    window.setContentOwned (content, false);
    content->addAndMakeVisible (panel);
    panel.addAndMakeVisible (box);

    // A box nested in a panel gets the window's content component, not the panel, as its popup
    // parent.
    EXPECT_EQ (SettingsLookAndFeel::findPopupParent (&box), content);

    juce::Component looseParent, looseChild;
    looseParent.addAndMakeVisible (looseChild);
    EXPECT_EQ (SettingsLookAndFeel::findPopupParent (&looseChild), &looseParent);
    // Without a window the topmost ancestor is used, which is the component itself when it has no
    // parent.
    EXPECT_EQ (SettingsLookAndFeel::findPopupParent (&looseParent), &looseParent);

    SettingsLookAndFeel lookAndFeel;
    juce::Label label;
    EXPECT_EQ (lookAndFeel.getOptionsForComboBoxPopupMenu (box, label).getParentComponent(), content);
    panel.removeChildComponent (&box);
}

TEST (SettingsLookAndFeel, TickedPopupItemsKeepTheirTextCentred)
{
    const juce::Rectangle<int> item (0, 0, 200, 30);
    const auto plain = SettingsLookAndFeel::getPopupItemTextArea (item, false, false);
    const auto ticked = SettingsLookAndFeel::getPopupItemTextArea (item, true, false);

    // The item is 200 wide. The ticked area is shifted 18 px right yet keeps the plain centre, so
    // it loses 36 px: the plain area is 164 wide and the ticked one 128.
    EXPECT_EQ (ticked.getWidth(), 128);
    EXPECT_EQ (ticked.getX() - plain.getX(), 18);
    EXPECT_EQ (ticked.getCentreX(), plain.getCentreX());
    EXPECT_EQ (SettingsLookAndFeel::getPopupItemTextArea (item, false, true).getWidth(), plain.getWidth() - 16);
}
} // namespace
