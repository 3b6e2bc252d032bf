/*
 * Gives ParameterImageButton a single picture, or an invalid image to hide it.
 */
#include "editor/views/sfx/ImageToggleButton.h"

SFXView::ImageToggleButton::ImageToggleButton (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::Image picture, bool onlyWhenOn)
    : ParameterImageButton (state, parameterId), image (std::move (picture)), drawOnlyWhenOn (onlyWhenOn)
{
}

SFXView::ImageToggleButton::~ImageToggleButton() = default;

juce::Image SFXView::ImageToggleButton::pictureFor (bool toggleOn) const
{
    // With drawOnlyWhenOn set, the picture is hidden when off (inverted false) or when on
    // (inverted true).
    if (drawOnlyWhenOn && toggleOn == inverted)
        return {};
    return image;
}
