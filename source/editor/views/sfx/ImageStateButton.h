#pragma once

#include "editor/views/SFXView.h"
#include "editor/views/sfx/ParameterImageButton.h"

/** A rack switch with a picture for each state; either may be invalid, and then nothing is
    drawn in that state. Message thread. */
class SFXView::ImageStateButton : public ParameterImageButton
{
public:
    ImageStateButton (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::Image offImage, juce::Image onImage);
    ~ImageStateButton() override;

protected:
    juce::Image pictureFor (bool toggleOn) const override;

private:
    const juce::Image offImage;
    const juce::Image onImage;
};
