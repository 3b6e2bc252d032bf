/*
 * Creates the framework's slider and button attachments only after checking that the tree has the
 * given parameter id, and returns an empty pointer otherwise.
 */
#include "editor/views/ParameterAttachments.h"

std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> makeSliderAttachment (juce::AudioProcessorValueTreeState& state,
                                                                                            const juce::String& parameterId,
                                                                                            juce::Slider& slider)
{
    if (state.getParameter (parameterId) == nullptr)
        return {};
    // The lookup comes first because building the attachment is itself the step that fails on an
    // unknown id.
    return std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, slider);
}

std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> makeButtonAttachment (juce::AudioProcessorValueTreeState& state,
                                                                                            const juce::String& parameterId,
                                                                                            juce::Button& button)
{
    // The same check as for sliders, applied to buttons.
    if (state.getParameter (parameterId) == nullptr)
        return {};
    return std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterId, button);
}
