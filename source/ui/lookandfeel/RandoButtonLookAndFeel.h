#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the cab view's random-IR button: no background at rest; while the mouse is over
    it, a rounded fill whose opacity follows the hover fade in; the pressed fill while down. The
    text takes the button's own on and off text colours. Stateless: one program-wide instance,
    which components only point at. Message thread.
*/
class RandoButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The shared instance, made on first use and kept until the program (or module) exits. */
    static RandoButtonLookAndFeel& getInstance();

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    RandoButtonLookAndFeel() = default;
};
