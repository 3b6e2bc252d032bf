/*
 * Tests the button look-and-feels by painting into images and sampling pixels against black, the
 * colour of untouched pixels. It covers PresetSelectorButtonLookAndFeel's layered background and
 * text, AdvancedAmpToggleButtonLookAndFeel's choice of text colour and its drawing,
 * RandoButtonLookAndFeel's hover-dependent background and pressed text, and NoDrawLookAndFeel's
 * blank buttons and linear sliders. Most tests call a single draw method through renderPainting on
 * a fresh TextButton, whose enabled, toggle and property state picks the branch. Others attach the
 * look-and-feel, render the whole component, and detach it again before the component is
 * destroyed.
 */
#include "support/ImageRendering.h"
#include "support/PixelChecks.h"
#include "ui/lookandfeel/AdvancedAmpToggleButtonLookAndFeel.h"
#include "ui/lookandfeel/ColourFades.h"
#include "ui/lookandfeel/ComponentProperties.h"
#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/NoDrawLookAndFeel.h"
#include "ui/lookandfeel/PresetSelectorButtonLookAndFeel.h"
#include "ui/lookandfeel/RandoButtonLookAndFeel.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

namespace
{
// The colour of an unpainted pixel. Corner and no-background checks compare against it.
const juce::Colour black = juce::Colours::black;

TEST (PresetSelectorButtonLookAndFeel, BackgroundLayersFillToggleAndPressOverlays)
{
    struct Case
    {
        const char* label;
        bool enabled, toggleOn, highlighted, down;
        juce::Colour centre;
    };
    // Each centre is the colour composited over black at the button's middle, checked within 1 per
    // channel; the labels name the layers each case expects.
    const Case cases[] = {
        { "resting", true, false, false, false, juce::Colour (0xff383838) },
        { "highlighted, not in the fades: hover colour", true, false, true, false, juce::Colour (0xff4c4c4c) },
        { "on: white overlay at 20", true, true, false, false, juce::Colour (0xff484848) },
        { "disabled and on: fill at alpha 178, overlay at 14", false, true, false, false, juce::Colour (0xff333333) },
        { "disabled and down: no hover, no press overlay", false, false, true, true, juce::Colour (0xff272727) },
        { "pressed: hover colour plus white at 15, not brightened", true, false, false, true, juce::Colour (0xff575757) },
    };

    // One shared instance serves every case; only the button's state changes between cases.
    auto& lnf = PresetSelectorButtonLookAndFeel::getInstance();
    for (const auto& c : cases)
    {
        juce::TextButton button;
        button.setSize (80, 32);
        button.setEnabled (c.enabled);
        button.setToggleState (c.toggleOn, juce::dontSendNotification);

        // The colour argument is red, yet no expected centre is red, so the background does not
        // take that argument. Highlighted and down are passed in directly rather than read from
        // the button.
        const auto image = renderPainting (80, 32, [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down); });
        EXPECT_TRUE (pixelNear (image, 40, 16, c.centre, 1)) << c.label;
        // Pixel (0, 0) lies outside the rounded corner and must stay black within 4.
        EXPECT_TRUE (pixelNear (image, 0, 0, black, 4)) << c.label << ": corner radius 12";
    }
}

TEST (PresetSelectorButtonLookAndFeel, SuppressedToggleOverlayLooksTheSameOnAndOff)
{
    auto& lnf = PresetSelectorButtonLookAndFeel::getInstance();
    juce::TextButton button;
    button.setSize (80, 32);
    // With suppressToggleOverlay set, the on and off states must paint identical images.
    button.getProperties().set (ComponentProperties::suppressToggleOverlay, true);

    // Both renders use the same button; only its toggle state differs between them.
    const auto paintWithToggle = [&] (bool on) {
        button.setToggleState (on, juce::dontSendNotification);
        return renderPainting (80, 32, [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, button, {}, false, false); });
    };
    EXPECT_TRUE (imagesMatch (paintWithToggle (true), paintWithToggle (false)));
}

TEST (PresetSelectorButtonLookAndFeel, TextIsWhiteAndDimmedWhenDisabledAndEmptyTextDrawsNothing)
{
    auto& lnf = PresetSelectorButtonLookAndFeel::getInstance();
    const auto brightestText = [&] (const juce::String& text, bool enabled) {
        juce::TextButton button (text);
        button.setSize (80, 32);
        button.setEnabled (enabled);
        const auto image = renderPainting (80, 32, [&] (juce::Graphics& g) { lnf.drawButtonText (g, button, false, false); });
        int brightest = 0;
        // countPixels serves only to visit every pixel: the predicate records the highest red
        // value and returns false.
        countPixels (image, image.getBounds(), [&] (juce::Colour p) { brightest = juce::jmax (brightest, (int) p.getRed()); return false; });
        return brightest;
    };

    // Enabled text reaches near white. Disabled text peaks near 89 of 255, about 35 percent. Empty
    // text leaves every pixel black.
    EXPECT_GE (brightestText ("TUNER", true), 250);
    EXPECT_NEAR (brightestText ("TUNER", false), 89, 3);
    EXPECT_EQ (brightestText ({}, true), 0);
}

TEST (AdvancedAmpToggleButtonLookAndFeel, TextColourTakesTheFadeThenOnThenTheHoveredOffColour)
{
    // The cases trace this precedence: a running fade wins over everything; otherwise on is white
    // whatever the hover; and off blends from grey toward hovered by the hover amount, with white
    // instead of grey when forceWhite is set.
    const juce::Colour grey (0xff6c6e6f), hovered (0xffb6b7b7), white = juce::Colours::white, fade (0xff3070c0);
    struct Case
    {
        const char* label;
        bool on, forceWhite;
        float hover;
        // Empty means no fade is running.
        std::optional<juce::Colour> fade;
        juce::Colour expected;
    };
    const Case cases[] = {
        { "off", false, false, 0.0f, {}, grey },
        { "off, hovered", false, false, 1.0f, {}, hovered },
        { "off, half hovered", false, false, 0.5f, {}, grey.interpolatedWith (hovered, 0.5f) },
        { "off, white off text", false, true, 0.0f, {}, white },
        { "off, white off text, hovered", false, true, 1.0f, {}, hovered },
        { "on", true, false, 0.0f, {}, white },
        { "on, hovered: still white", true, false, 1.0f, {}, white },
        { "on, fading", true, false, 0.0f, fade, fade },
        { "off, hovered, fading", false, true, 1.0f, fade, fade },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AdvancedAmpToggleButtonLookAndFeel::textColour (c.on, c.forceWhite, c.hover, c.fade), c.expected) << c.label;
}

TEST (AdvancedAmpToggleButtonLookAndFeel, DrawsOnlyTheTextInTheButtonsColour)
{
    const juce::Colour grey (0xff6c6e6f), fade (0xff3070c0);
    struct Case
    {
        const char* label;
        bool on, forceWhite, fading;
        juce::Colour text;
    };
    const Case cases[] = {
        { "off", false, false, false, grey },
        { "on", true, false, false, juce::Colours::white },
        { "off with white off text", false, true, false, juce::Colours::white },
        { "on while a fade runs", true, false, true, fade },
    };

    UiClock::ScopedFake clock;
    auto& lnf = AdvancedAmpToggleButtonLookAndFeel::getInstance();
    for (const auto& c : cases)
    {
        juce::TextButton button ("BRIGHT");
        button.setSize (90, 30);
        button.setLookAndFeel (&lnf);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.getProperties().set (ComponentProperties::forceWhiteOffText, c.forceWhite);
        // The fade starts and ends on the same colour, so the text is that colour at any point of
        // the fade.
        if (c.fading)
            startColourFade (button, fade, fade, 150);

        const auto image = renderComponent (button);
        // Detached right after rendering, before the button is destroyed at the end of the
        // iteration.
        button.setLookAndFeel (nullptr);

        // Only red and blue are compared, within 2, and more than 20 matching pixels are required,
        // so a few stray edge pixels cannot pass.
        const auto inTextColour = [&] (juce::Colour p) { return std::abs (p.getRed() - c.text.getRed()) <= 2 && std::abs (p.getBlue() - c.text.getBlue()) <= 2; };
        EXPECT_GT (countPixels (image, image.getBounds(), inTextColour), 20) << c.label;
        // A black pixel at (1, 1) shows that nothing is drawn behind the text.
        EXPECT_TRUE (pixelNear (image, 1, 1, black)) << c.label << ": no background";
    }
}

TEST (RandoButtonLookAndFeel, BackgroundOnlyWhileTheMouseIsOnAnEnabledButton)
{
    struct Case
    {
        const char* label;
        bool enabled, highlighted, down;
        // notInFades means the button is never registered with the hover fades. atRest means
        // registered with a hover amount of 0. halfway means forced hovered and stepped partway.
        enum class Hover { notInFades, atRest, halfway } hover;
        std::optional<juce::Colour> centre; // nothing: no pixel touched
    };
    using H = Case::Hover;
    const Case cases[] = {
        { "not highlighted, though hovered", true, false, false, H::halfway, {} },
        { "highlighted but disabled", false, true, false, H::notInFades, {} },
        { "highlighted, not in the fades: full hover colour", true, true, false, H::notInFades, juce::Colour (0xff4c4c4c) },
        { "highlighted, hover amount still 0", true, true, false, H::atRest, {} },
        { "highlighted, half hovered: hover colour at alpha 128", true, true, false, H::halfway, juce::Colour (0xff262626) },
        { "down: pressed fill", true, false, true, H::atRest, juce::Colour (0xff545454) },
    };

    auto& lnf = RandoButtonLookAndFeel::getInstance();
    for (const auto& c : cases)
    {
        juce::TextButton button ("RANDO");
        button.setSize (96, 40);
        // Registered unhovered. The cases show that an unregistered highlighted button gets the
        // full hover colour instead.
        if (c.hover != H::notInFades)
            registerHover (button, false);
        if (c.hover == H::halfway)
        {
            setHoverForced (button, true);
            // One step of 0.075 brings the hover amount to half: the hover colour 0x4c at alpha
            // 128 over black gives 0x4c * 128 / 255 = 0x26.
            stepHoverFades (0.075f);
        }
        // Enabled is set after the hover setup, so a disabled button keeps its fade state but
        // still draws nothing.
        button.setEnabled (c.enabled);

        const auto image = renderPainting (96, 40, [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down); });
        if (c.centre.has_value())
        {
            EXPECT_TRUE (pixelNear (image, 48, 20, *c.centre, 1)) << c.label;
            EXPECT_TRUE (pixelNear (image, 0, 0, black, 4)) << c.label << ": corner radius 12";
        }
        else
        {
            // Untouched means every pixel stays exactly black.
            EXPECT_EQ (countPixels (image, image.getBounds(), [] (juce::Colour p) { return p != black; }), 0) << c.label;
        }
    }
}

TEST (RandoButtonLookAndFeel, TextTakesTheButtonsOnColourWhileDown)
{
    auto& lnf = RandoButtonLookAndFeel::getInstance();
    juce::TextButton button ("RANDO");
    button.setSize (96, 40);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::blue);

    // The toggle state stays off throughout: only the down flag decides between red text and blue
    // text.
    for (const auto down : { false, true })
    {
        const auto image = renderPainting (96, 40, [&] (juce::Graphics& g) { lnf.drawButtonText (g, button, false, down); });
        const auto reddish = countPixels (image, image.getBounds(), [] (juce::Colour p) { return p.getRed() > 128; });
        const auto bluish = countPixels (image, image.getBounds(), [] (juce::Colour p) { return p.getBlue() > 128; });
        EXPECT_EQ (reddish > 0, ! down);
        EXPECT_EQ (bluish > 0, down);
    }
}

TEST (NoDrawLookAndFeel, TextButtonsAndLinearSlidersDrawNothingRotarySlidersKeepTheirLook)
{
    auto& lnf = NoDrawLookAndFeel::getInstance();
    const auto touched = [] (juce::Component& component) {
        const auto image = renderComponent (component);
        return countPixels (image, image.getBounds(), [] (juce::Colour p) { return p != black; });
    };

    juce::TextButton button ("LOGO");
    button.setSize (60, 30);
    button.setLookAndFeel (&lnf);
    // Rendered in the pressed state, yet still nothing may be drawn.
    button.setState (juce::Button::buttonDown);
    EXPECT_EQ (touched (button), 0);

    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    linear.setSize (120, 20);
    linear.setLookAndFeel (&lnf);
    EXPECT_EQ (touched (linear), 0);

    juce::Slider rotary (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    rotary.setSize (40, 40);
    rotary.setLookAndFeel (&lnf);
    // More than 50 touched pixels show that the rotary slider kept a look of its own.
    EXPECT_GT (touched (rotary), 50);

    // Every component drops the look-and-feel before it is destroyed.
    for (juce::Component* c : std::initializer_list<juce::Component*>{ &button, &linear, &rotary })
        c->setLookAndFeel (nullptr);
}
} // namespace
