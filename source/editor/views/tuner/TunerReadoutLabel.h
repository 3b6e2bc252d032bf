#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_map>

/** The tuner panel's note, frequency or cents label. Its text is drawn as if the label filled a
    line of the panel, centred on it, but its bounds cover only the ink of the texts it has
    shown there, so that a new text or colour repaints little. Its text colour is a plain value
    that the panel's label look draws with: a colour set at every tick of a fade costs no
    property lookup. Message thread. */
class TunerReadoutLabel : public juce::Label
{
public:
    /** The line (in the parent's coordinates) the text is centred on; the font, border and
        justification are set before. Sets the bounds around the current text's ink. */
    void setLine (juce::Rectangle<int> newLine);

    /** Shows text, growing the bounds to cover its ink too. */
    void showText (const juce::String& text);

    /** Repaints the label when the colour changes. */
    void setTextColour (juce::Colour colour);
    juce::Colour getTextColour() const noexcept { return textColour; }

private:
    /** Bounds that cover the current text's ink on the line, computed once per text and line. */
    juce::Rectangle<int> areaAroundInk();

    /** Forgotten all at once past this many: a riff repeats a few dozen texts. */
    static constexpr size_t maxRememberedAreas = 256;

    juce::Rectangle<int> line;
    juce::Colour textColour;
    std::unordered_map<juce::String, juce::Rectangle<int>> inkAreas; // by text, on line
};
