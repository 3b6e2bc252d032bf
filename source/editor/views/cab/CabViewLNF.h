#pragma once

#include "editor/views/CabView.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The fonts of the cab view and its children: Montserrat Medium 18 for buttons, combo boxes and
    labels, Montserrat Light 18 for menus. The view owns one and installs it on itself.
    Message thread. */
class CabView::CabViewLNF : public juce::LookAndFeel_V4
{
public:
    juce::Font getPopupMenuFont() override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;
};
