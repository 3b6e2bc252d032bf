#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Attachments that bind a view's control to a parameter of the tree, or nothing when the tree
    has no parameter with that id (the framework's own attachments assert on an unknown id and
    then crash). A control left without attachment still moves but changes nothing. Message thread.
*/
std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> makeSliderAttachment (juce::AudioProcessorValueTreeState& state,
                                                                                            const juce::String& parameterId,
                                                                                            juce::Slider& slider);

std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> makeButtonAttachment (juce::AudioProcessorValueTreeState& state,
                                                                                            const juce::String& parameterId,
                                                                                            juce::Button& button);
