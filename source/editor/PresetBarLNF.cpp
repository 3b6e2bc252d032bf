/*
 * Overrides three font hooks of the framework's look-and-feel, so the preset bar's buttons, popup
 * menus and labels share one height of 18 in three faces; the button height passed in is ignored.
 */
#include "editor/PresetBarLNF.h"

#include "ui/lookandfeel/Fonts.h"

namespace
{
constexpr float fontHeight = 18.0f;
} // namespace

juce::Font GaldrenAudioProcessorEditor::PresetBarLNF::getTextButtonFont (juce::TextButton&, int)
{
    return getMontserratMediumFont (fontHeight);
}

juce::Font GaldrenAudioProcessorEditor::PresetBarLNF::getPopupMenuFont()
{
    return getMontserratLightFont (fontHeight);
}

juce::Font GaldrenAudioProcessorEditor::PresetBarLNF::getLabelFont (juce::Label&)
{
    return getJostFont (fontHeight);
}
