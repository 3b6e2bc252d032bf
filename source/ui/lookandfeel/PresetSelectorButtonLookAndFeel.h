#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the editor's small pill buttons (tuner, mono/stereo, the amp view's "+"/"-"): a
    rounded fill that follows the hover fades, a faint white overlay while toggled on (unless the
    button's "suppressToggleOverlay" property is true) and another while pressed; white Montserrat
    Medium 21 text. Stateless: one program-wide instance, which components only point at.
    Message thread.
*/
class PresetSelectorButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The shared instance, made on first use and kept until the program (or module) exits. */
    static PresetSelectorButtonLookAndFeel& getInstance();

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    PresetSelectorButtonLookAndFeel() = default;
};
