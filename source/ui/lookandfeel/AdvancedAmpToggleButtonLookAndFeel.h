#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The look of the amp view's six toggles: text only, on the card behind them. The text is
    white while the toggle is on and grey while it is off, lighter while hovered; a button whose
    "forceWhiteOffText" property is true is white when off too. A running colour fade of the
    button (a click's) overrides both. Stateless: one program-wide instance, which components
    only point at. Message thread.
*/
class AdvancedAmpToggleButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The shared instance, made on first use and kept until the program (or module) exits. */
    static AdvancedAmpToggleButtonLookAndFeel& getInstance();

    /** The text colour of a toggle that is off, at a hover amount (0 ... 1). */
    static juce::Colour offTextColour (bool forceWhiteOffText, float hoverAmount);

    /** The text colour: the running fade's colour if any, else white while on, else offTextColour. */
    static juce::Colour textColour (bool isOn, bool forceWhiteOffText, float hoverAmount, std::optional<juce::Colour> runningFade);

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    AdvancedAmpToggleButtonLookAndFeel() = default;
};
