#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace huxDSP::presets
{
/** The look of the framework's own widgets inside the editor (popup menus, text editors, text
    buttons, labels): the system's colours and the embedded faces. Set it on a component so that
    its children inherit it; the standalone program's look-and-feels derive from it.

    Never make it the default look-and-feel: JUCE asks only the default one for typefaces, and
    this one's first step asks the font for its own typeface, which would come straight back
    here. So every text takes its font from the getters in Fonts.h. Message thread.
*/
class HuxGlobalLNF : public juce::LookAndFeel_V4
{
public:
    HuxGlobalLNF();
    ~HuxGlobalLNF() override;

    /** The font's own typeface when it resolves to one; else the embedded face that fits it
        (embeddedTypefaceFor); else the framework's choice. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** Montserrat Medium 15 for every button. */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    /** Montserrat Light 21. */
    juce::Font getPopupMenuFont() override;
    /** The label's own font. */
    juce::Font getLabelFont (juce::Label&) override;

    /** The embedded face for a font that resolves to no typeface of its own: Montserrat Bold for
        a bold font, Montserrat Light for a name containing "Light", else Montserrat Medium;
        empty when that face is missing. */
    static juce::Typeface::Ptr embeddedTypefaceFor (const juce::Font&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HuxGlobalLNF)
};
} // namespace huxDSP::presets
