/*
 * Supplies the cab view's fonts: Montserrat Medium for buttons, combo boxes and labels, Light for
 * popup menus.
 */
#include "editor/views/cab/CabViewLNF.h"

#include "ui/lookandfeel/Fonts.h"

namespace
{
// All four overrides share this height.
constexpr float fontHeight = 18.0f;
} // namespace

juce::Font CabView::CabViewLNF::getPopupMenuFont()
{
    return getMontserratLightFont (fontHeight);
}

juce::Font CabView::CabViewLNF::getTextButtonFont (juce::TextButton&, int)
{
    return getMontserratMediumFont (fontHeight);
}

juce::Font CabView::CabViewLNF::getComboBoxFont (juce::ComboBox&)
{
    return getMontserratMediumFont (fontHeight);
}

juce::Font CabView::CabViewLNF::getLabelFont (juce::Label&)
{
    return getMontserratMediumFont (fontHeight);
}
