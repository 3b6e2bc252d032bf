#pragma once

#include "editor/GaldrenAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The fonts of the preset bar: Montserrat Medium 18 for its buttons, Montserrat Light 18 for
    its menus and Jost 18 for its labels; everything else is the framework's. The editor owns
    one and installs it on the bar. Message thread.
*/
class GaldrenAudioProcessorEditor::PresetBarLNF : public juce::LookAndFeel_V4
{
public:
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getLabelFont (juce::Label&) override;
};
