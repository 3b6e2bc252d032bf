#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A picture switch bound to a parameter: a hidden toggle button (never a child, clicking
    toggles it) carries the state through a button attachment, a click anywhere on the control
    clicks the toggle, and the control paints the picture its subclass chooses for the state,
    scaled to fill its bounds with the aspect ratio kept and the overflow cropped. An invalid
    picture draws nothing; an unknown parameter id leaves the switch unbound. Message thread. */
class ParameterImageButton : public juce::Component,
                             private juce::Button::Listener
{
public:
    ~ParameterImageButton() override;

    /** The hidden toggle that carries the state: the owner may show a state or disable it
        without touching the parameter, or listen to its clicks. */
    juce::ToggleButton& getToggle() noexcept { return toggle; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

protected:
    ParameterImageButton (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    /** The picture for the toggle's state. */
    virtual juce::Image pictureFor (bool toggleOn) const = 0;

private:
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;

    // The attachment refers to the toggle, so it is declared after it and goes first.
    juce::ToggleButton toggle;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterImageButton)
};
