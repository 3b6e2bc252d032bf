#pragma once

#include "presets/PresetController.h"

#include <array>

namespace huxDSP::presets
{
/** The preset strip of the editor's header: "+" (save as), the display button with the current
    preset's name (opens the preset list), "<" and ">" (previous and next preset). The width is
    split into 28 units: 2 for "+", 22 for the display, 2 each for the arrows; what a width that
    is not a multiple of 28 leaves over shows the bar's background at the right. Message thread.
*/
class Controller::Bar : public juce::Component
{
public:
    /** A bar button: a rounded fill that fades to the hover colour (through its hover fader, and
        while a preset popup is open) and white or name-coloured text in Montserrat Medium 21.
        It paints nothing visible until the bar has applied a style. */
    class PresetButton : public juce::Button
    {
    public:
        PresetButton (const juce::String& text, std::array<float, 4> cornerRadii);
        ~PresetButton() override;

        /** Points the button at the bar's style copy. */
        void setStyle (const Style* newStyle);

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        const Style* style = nullptr;
        std::array<float, 4> corners; // top-left, top-right, bottom-left, bottom-right; rounded above 0
        bool hoverForced = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetButton)
    };

    /** The wide button showing the current preset's name; the controller sets its text and tooltip. */
    class DisplayButton : public PresetButton
    {
    public:
        DisplayButton();
        ~DisplayButton() override;
    };

    explicit Bar (Controller& owner);
    ~Bar() override;

    /** Copies the style and repaints the bar and its buttons. */
    void applyStyle (const Style& newStyle);

    /** The component laid over the display button (the flash overlay), or null. */
    void setOverlay (juce::Component* overlay);

    void paint (juce::Graphics&) override;
    void resized() override;

    PresetButton saveButton;
    PresetButton prevButton;
    PresetButton nextButton;
    DisplayButton displayButton;

private:
    Controller& controller;
    Style style;
    juce::Component::SafePointer<juce::Component> overlayComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bar)
};

/** The text when it fits into width in the font; else its longest prefix that fits together
    with "..." appended ("..." alone when no character fits). */
juce::String fitTextWithEllipsis (const juce::Font& font, const juce::String& text, float width);

/** Draws text in the context's colour and font, in one line centred across area, with its ink
    (not its font box) centred vertically; text wider than area is cut to its longest prefix
    that fits together with "...". */
void drawFittedButtonText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area);
} // namespace huxDSP::presets
