/*
 * Draws a cab selector's combo box and its two arrow buttons so that together they read as one
 * pill. Each part joins the hover fades the first time it paints, then fills with the pressed
 * colour while pressed or with a hover mix otherwise. While the owning selector reports its menu
 * open, all parts stay lit. Fonts are Montserrat Medium: one height for the box and its menu, a
 * larger one for the arrows.
 */
#include "editor/views/cab/CabSelectorLookAndFeel.h"

#include "ui/lookandfeel/ComponentProperties.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/Palette.h"

namespace
{
constexpr float arrowCornerRadius = 12.0f;
constexpr float boxFontHeight = 18.0f;
constexpr float arrowFontHeight = 21.0f;
constexpr int boxTextInset = 10;

/** Joins the hover fades on the component's first paint; the property marks that it has. */
void joinHoverFadesOnce (juce::Component& component)
{
    auto& properties = component.getProperties();
    if (properties.contains (ComponentProperties::hoverFaderInstalled))
        return;
    registerHover (component, false);
    properties.set (ComponentProperties::hoverFaderInstalled, true);
}
} // namespace

CabSelector::CabSelectorLookAndFeel::CabSelectorLookAndFeel (const juce::String& captionText, CabSelector& owner)
    : caption (captionText), selector (&owner)
{
}

bool CabSelector::CabSelectorLookAndFeel::isMenuOpen() const
{
    // The SafePointer goes null once the selector is deleted, and then this is false.
    return selector != nullptr && selector->menuOpen;
}

void CabSelector::CabSelectorLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    joinHoverFadesOnce (box);

    const auto over = box.isMouseOver (true);
    // The mouse state is read in real time, because the combo box passes no "down" state that
    // means over-and-pressed.
    const auto pressed = over && juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown();
    // Lit also covers an open popup or the selector's own menu, so the box stays highlighted while
    // the menu shows even with the pointer elsewhere.
    const auto lit = over || box.isPopupActive() || isMenuOpen();

    g.setColour (pressed ? Palette::pressedFill() : Palette::hoverMix (getHoverAmount (box, lit)));
    g.fillRect (0, 0, width, height);

    auto text = box.getText();
    // With no text, the selected item's text is shown instead.
    if (text.isEmpty())
        text = box.getItemText (box.getSelectedItemIndex());

    g.setColour (juce::Colours::white);
    g.setFont (getMontserratMediumFont (boxFontHeight));
    // Example: a 200 x 40 box draws into (10, 10, 180, 20); jmax keeps the area at zero size
    // rather than negative when a side is under 20 pixels.
    g.drawText (text,
                juce::Rectangle<int> (boxTextInset, boxTextInset, juce::jmax (0, width - 2 * boxTextInset), juce::jmax (0, height - 2 * boxTextInset)),
                juce::Justification::centredLeft,
                true);
}

juce::Font CabSelector::CabSelectorLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return getMontserratMediumFont (boxFontHeight);
}

juce::Font CabSelector::CabSelectorLookAndFeel::getPopupMenuFont()
{
    return getMontserratMediumFont (boxFontHeight);
}

void CabSelector::CabSelectorLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    joinHoverFadesOnce (button);

    const auto text = button.getButtonText();
    // Only the exact texts "<" and ">" get rounded outer corners; any other button is a plain
    // rectangle that fits against the square box.
    const auto roundLeft = text == "<";
    const auto roundRight = text == ">";

    const auto bounds = button.getLocalBounds().toFloat();
    juce::Path shape;
    // The corner flags run top-left, top-right, bottom-left, bottom-right, so "<" rounds its left
    // side and ">" its right.
    shape.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), arrowCornerRadius, arrowCornerRadius, roundLeft, roundRight, roundLeft, roundRight);

    const auto hover = getHoverAmount (button, shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown || isMenuOpen());
    g.setColour (shouldDrawButtonAsDown ? Palette::pressedFill() : Palette::hoverMix (hover));
    g.fillPath (shape);
}

juce::Font CabSelector::CabSelectorLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return getMontserratMediumFont (arrowFontHeight);
}

void CabSelector::CabSelectorLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The highlight and down flags are ignored: arrow text is always white and centred.
    g.setColour (juce::Colours::white);
    g.setFont (getMontserratMediumFont (arrowFontHeight));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}
