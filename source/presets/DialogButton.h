#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace huxDSP::presets
{
/** A button of the modal dialogs: a rounded fill that blends from dark to the accent colour in
    150 ms while the mouse is over it or presses it (and back when it leaves), white over the
    blend while it is held down, and white text. Time comes from the UiClock.

    It never takes the keyboard focus, so clicking it leaves the focus where it was (in the name
    prompt: on the field). Message thread.
*/
class DialogButton : public juce::TextButton,
                     private juce::Timer
{
public:
    explicit DialogButton (const juce::String& buttonText);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void blendTowards (float target);
    void timerCallback() override;

    float blend = 0.0f; // the hover amount shown, 0 ... 1
    float blendFrom = 0.0f;
    float blendTo = 0.0f;
    juce::uint32 blendStartMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogButton)
};
} // namespace huxDSP::presets
