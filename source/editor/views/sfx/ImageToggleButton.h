#pragma once

#include "editor/views/SFXView.h"
#include "editor/views/sfx/ParameterImageButton.h"

/** A rack switch with one picture: always shown, or, with drawOnlyWhenOn, only while the switch
    is on (only while it is off when inverted is also set). Message thread. */
class SFXView::ImageToggleButton : public ParameterImageButton
{
public:
    ImageToggleButton (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::Image image, bool drawOnlyWhenOn);
    ~ImageToggleButton() override;

    /** With drawOnlyWhenOn: show the picture while the switch is off instead. Alone it changes nothing. */
    bool inverted = false;

protected:
    juce::Image pictureFor (bool toggleOn) const override;

private:
    const juce::Image image;
    const bool drawOnlyWhenOn;
};
