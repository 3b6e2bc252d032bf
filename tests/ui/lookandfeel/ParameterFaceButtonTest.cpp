/*
 * Renders the on/off and phase-flip parameter buttons and inspects pixels: the colour of the face
 * text must follow the raw value of the named parameter rather than the button's toggle state, and
 * the fill must follow the global hover amount while a pressed state overrides it.
 */
#include "support/ImageRendering.h"
#include "support/ParameterTreeHost.h"
#include "support/PixelChecks.h"
#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/OnOffButton.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/lookandfeel/PhaseFlipButton.h"

#include <gtest/gtest.h>

namespace
{
// Two bool parameters: the on switch defaults to on and the phase flip to off.
juce::AudioProcessorValueTreeState::ParameterLayout cabSwitches()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ "cab1On", 1 }, "Cab 1 On", true));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ "cab1PhaseFlip", 1 }, "Cab 1 Phase", false));
    return layout;
}

// Channels within 12 of each other count as the same colour; alpha is ignored.
bool near (juce::Colour a, juce::Colour b)
{
    const auto close = [] (int x, int y) { return std::abs (x - y) <= 12; };
    return close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen()) && close (a.getBlue(), b.getBlue());
}

/** Pixels of the text's area in roughly the given colour. */
int textPixels (const juce::Image& image, juce::Colour colour)
{
    return countPixels (image, image.getBounds().reduced (2, 10), [colour] (juce::Colour p) { return near (p, colour); });
}

TEST (ParameterFaceButton, FaceShowsTheParameterNotTheToggleState)
{
    struct Case
    {
        const char* label;
        bool phaseButton;
        const char* id;
        float rawValue;
        bool toggleState;
        juce::Colour textColour;
    };
    const auto white = juce::Colours::white;
    const auto red = Palette::accentRed;
    // On/off shows white when on and red when off; the phase button is the reverse. In most rows
    // the toggle state disagrees with the parameter, so a face that read the toggle would fail.
    const Case cases[] = {
        { "on/off, on: white ON", false, "cab1On", 1.0f, true, white },
        { "on/off, on with the toggle still off", false, "cab1On", 1.0f, false, white },
        { "on/off, off: red OFF", false, "cab1On", 0.0f, true, red },
        { "on/off, unknown id: red OFF", false, "cab9On", 1.0f, true, red },
        { "phase, on: red PH", true, "cab1PhaseFlip", 1.0f, false, red },
        { "phase, off: white PH", true, "cab1PhaseFlip", 0.0f, true, white },
        { "phase, unknown id: white PH", true, "cab9PhaseFlip", 1.0f, true, white },
    };

    ParameterTreeHost host (cabSwitches());
    for (const auto& c : cases)
    {
        std::unique_ptr<ParameterFaceButton> button;
        if (c.phaseButton)
            button = std::make_unique<PhaseFlipButton> (host.tree, c.id);
        else
            button = std::make_unique<OnOffButton> (host.tree, c.id);
        button->setSize (40, 40);
        // getRawParameterValue gives null for an unknown id, so nothing is stored and the button
        // reads its parameter as off.
        if (auto* raw = host.tree.getRawParameterValue (c.id))
            raw->store (c.rawValue);
        button->setToggleState (c.toggleState, juce::dontSendNotification);

        const auto image = renderComponent (*button);
        const auto otherColour = c.textColour == white ? red : white;
        EXPECT_GT (textPixels (image, c.textColour), 10) << c.label;
        // The other colour must be absent from the text area entirely, not merely outnumbered.
        EXPECT_EQ (textPixels (image, otherColour), 0) << c.label;
        EXPECT_TRUE (button->getClickingTogglesState());
    }
}

TEST (ParameterFaceButton, FillFollowsTheHoverAmountAndAPressIgnoresIt)
{
    struct Case
    {
        const char* label;
        juce::Button::ButtonState buttonState;
        bool hovered;
        juce::Colour fill;
    };
    // A highlighted state alone keeps the resting fill, since only the hover amount brightens it;
    // the pressed fill is the 0xff545454 pinned as the pressed fill in the panel colour test, with
    // or without hover.
    const Case cases[] = {
        { "resting", juce::Button::buttonNormal, false, juce::Colour (0xff383838) },
        { "highlighted without hover amount", juce::Button::buttonOver, false, juce::Colour (0xff383838) },
        { "hovered", juce::Button::buttonNormal, true, juce::Colour (0xff4c4c4c) },
        { "pressed", juce::Button::buttonDown, false, juce::Colour (0xff545454) },
        { "pressed and hovered", juce::Button::buttonDown, true, juce::Colour (0xff545454) },
    };

    ParameterTreeHost host (cabSwitches());
    for (const auto& c : cases)
    {
        OnOffButton button (host.tree, "cab1On");
        button.setSize (40, 40);
        if (c.hovered)
        {
            setHoverForced (button, true);
            // 0.15 s is one full fade, so the hover amount reaches 1.
            stepHoverFades (0.15f);
        }
        button.setState (c.buttonState);

        const auto image = renderComponent (button);
        EXPECT_TRUE (pixelNear (image, 20, 3, c.fill)) << c.label;
        // The rounded corner leaves the top-left pixel near black.
        EXPECT_TRUE (pixelNear (image, 0, 0, juce::Colours::black, 8)) << c.label << ": corner radius 12";
    }
}
} // namespace
