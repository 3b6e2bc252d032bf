#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A small rounded toggle button whose face shows a parameter's value, not its own toggle
    state: the parameter counts as on while its raw value is above 0.5, and an id the tree does
    not know counts as off. The owner binds the toggle to the parameter (a button attachment);
    this class only draws. The fill follows the hover fades (the button registers itself), and
    a pressed button shows the hover colour brightened whatever its hover.

    Subclasses say what the face shows for each parameter state. Message thread.
*/
class ParameterFaceButton : public juce::TextButton
{
public:
    /** The raw value is looked up here, once: the tree's parameters live as long as the tree. */
    ParameterFaceButton (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);
    ~ParameterFaceButton() override;

    /** Whether the parameter's raw value is above 0.5; false for an unknown id. */
    bool isParameterOn() const noexcept;

    const juce::String& getParameterId() const noexcept { return parameterId; }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

protected:
    struct Face
    {
        juce::String text;
        juce::Colour colour;
    };

    /** The text and its colour for the parameter's state. */
    virtual Face faceFor (bool parameterOn) const = 0;

private:
    juce::String parameterId;
    const std::atomic<float>* rawValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterFaceButton)
};
