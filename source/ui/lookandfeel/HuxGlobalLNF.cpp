/*
 * Sets the editor's colours for popup menus, text editors and text buttons, and resolves typefaces
 * to the embedded Montserrat faces. The constructor loads all four embedded faces up front.
 * getTypefaceForFont tries three sources in turn: the font's own typeface, then
 * embeddedTypefaceFor, then LookAndFeel_V4. The font getters give buttons Montserrat Medium 15 and
 * popup menus Montserrat Light 21. Labels keep their own font.
 */
#include "ui/lookandfeel/HuxGlobalLNF.h"

#include "ui/lookandfeel/Fonts.h"

namespace huxDSP::presets
{
HuxGlobalLNF::HuxGlobalLNF()
{
    // Made here, on the message thread, before any other thread can ask for them first.
    getMontserratMediumTypeface();
    getMontserratLightTypeface();
    getMontserratBoldTypeface();
    getJostTypeface();

    // One text colour is shared by popup menus and text editors.
    const juce::Colour text (0xfff2f0e9);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff4c4c4c));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff1c1c1c));
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff2d2d2d));
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white);
    // Text buttons get a transparent body and white text in both toggle states.
    setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::TextButton::textColourOffId, juce::Colours::white);
}

HuxGlobalLNF::~HuxGlobalLNF() = default;

juce::Typeface::Ptr HuxGlobalLNF::getTypefaceForFont (const juce::Font& font)
{
    if (auto own = font.getTypefacePtr())
        return own;

    if (auto embedded = embeddedTypefaceFor (font))
        return embedded;

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

juce::Typeface::Ptr HuxGlobalLNF::embeddedTypefaceFor (const juce::Font& font)
{
    // Bold is checked before the name. So a bold font named "Montserrat Light" gets the Bold face.
    if (font.isBold())
        if (auto bold = getMontserratBoldTypeface())
            return bold;

    if (font.getTypefaceName().contains ("Light"))
        if (auto light = getMontserratLightTypeface())
            return light;

    // If Medium is also missing, this returns an empty pointer, and getTypefaceForFont then falls
    // through to LookAndFeel_V4.
    return getMontserratMediumTypeface();
}

juce::Font HuxGlobalLNF::getTextButtonFont (juce::TextButton&, int)
{
    return getMontserratMediumFont (15.0f);
}

juce::Font HuxGlobalLNF::getPopupMenuFont()
{
    return getMontserratLightFont (21.0f);
}

juce::Font HuxGlobalLNF::getLabelFont (juce::Label& label)
{
    return label.getFont();
}
} // namespace huxDSP::presets
