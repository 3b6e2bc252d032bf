#pragma once

#include "editor/views/CabSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of a cab selector's combo box and its "<" and ">" arrows, which together form one
    pill: square box, arrows rounded on their outer side. Each part joins the hover fades on its
    first paint and is filled by its hover amount, or with the pressed fill while pressed; text
    is white Montserrat Medium. The selector owns one; it reads the selector's menuOpen flag
    through a weak reference. Message thread. */
class CabSelector::CabSelectorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CabSelectorLookAndFeel (const juce::String& caption, CabSelector& owner);

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    bool isMenuOpen() const;

    const juce::String caption;
    const juce::Component::SafePointer<CabSelector> selector;
};
