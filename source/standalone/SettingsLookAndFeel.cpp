/*
 * Draws the controls of the audio settings panel in the standalone palette. The constructor sets
 * the colour ids once, and the drawing methods mostly paint rounded fields: an accent fill marks
 * on, ticked or focused states, and a faint white veil marks hover. Popup windows are made
 * non-opaque and drawn as rounded cards. getPopupItemTextArea sizes their item text, and
 * drawPopupMenuItem repeats its tick arithmetic to place the tick dot. Popups opened from a
 * component are parented through findPopupParent into the content of their document window. Text
 * buttons are handed to the held ButtonLookAndFeel.
 */
#include "SettingsLookAndFeel.h"

#include "HoverAnimator.h"
#include "StandalonePalette.h"
#include "ui/lookandfeel/Fonts.h"

#include <cmath>

namespace juce::galdren_standalone
{
namespace
{
// Alpha out of 255 for the fill of a disabled combo box.
constexpr uint8 disabledAlpha = 115;
// Alpha out of 255 for the text of an inactive popup item.
constexpr uint8 inactiveTextAlpha = 102;
constexpr uint8 hoverVeilAlpha = 20;
// Used both for the scroll bar thumb colour id and for the thumb drawScrollbar paints.
constexpr uint8 thumbAlpha = 217;
// Block count of the level meter; the last block takes the peak colour.
constexpr int meterBlocks = 7;
constexpr float labelFontHeight = 15.0f;

Colour hoverVeil()
{
    return Colours::white.withAlpha (hoverVeilAlpha);
}
} // namespace

SettingsLookAndFeel::SettingsLookAndFeel()
{
    setColour (ResizableWindow::backgroundColourId, StandalonePalette::windowBackground);
    setColour (Label::textColourId, StandalonePalette::labelText);
    setColour (Label::backgroundColourId, Colours::transparentBlack);
    setColour (TextButton::textColourOffId, Colours::white);
    setColour (TextButton::textColourOnId, Colours::white);
    setColour (ComboBox::backgroundColourId, StandalonePalette::fieldBackground);
    setColour (ComboBox::textColourId, Colours::white);
    setColour (ComboBox::outlineColourId, Colours::transparentBlack);
    setColour (ComboBox::focusedOutlineColourId, StandalonePalette::accent);
    setColour (ComboBox::arrowColourId, Colours::white);
    setColour (PopupMenu::backgroundColourId, StandalonePalette::popupBackground);
    setColour (PopupMenu::textColourId, Colours::white);
    setColour (PopupMenu::highlightedTextColourId, Colours::white);
    setColour (PopupMenu::highlightedBackgroundColourId, StandalonePalette::buttonHover);
    setColour (ListBox::backgroundColourId, StandalonePalette::windowBackground);
    setColour (ListBox::outlineColourId, Colours::transparentBlack);
    setColour (ScrollBar::trackColourId, StandalonePalette::buttonHover);
    setColour (ScrollBar::thumbColourId, StandalonePalette::accent.withAlpha (thumbAlpha));
    setColour (ToggleButton::textColourId, StandalonePalette::labelText);
    setColour (ToggleButton::tickColourId, StandalonePalette::accent);
    setColour (ToggleButton::tickDisabledColourId, StandalonePalette::disabledText);
}

SettingsLookAndFeel::~SettingsLookAndFeel() = default;

// Clears to transparent and draws only the thumb, inset 2 px on every side. A thumb under 1 px
// draws nothing, and jmax keeps the inset sizes from going negative on a bar under 4 px thick.
void SettingsLookAndFeel::drawScrollbar (Graphics& g, ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    g.fillAll (Colours::transparentBlack);
    if (thumbSize < 1)
        return;

    const auto thumb = isScrollbarVertical ? Rectangle<int> (x + 2, thumbStartPosition + 2, jmax (0, width - 4), jmax (0, thumbSize - 4))
                                           : Rectangle<int> (thumbStartPosition + 2, y + 2, jmax (0, thumbSize - 4), jmax (0, height - 4));
    g.setColour (StandalonePalette::accent.withAlpha (thumbAlpha));
    g.fillRoundedRectangle (thumb.toFloat(), 3.0f);
}

void SettingsLookAndFeel::drawButtonBackground (Graphics& g, Button& button, const Colour& backgroundColour, bool highlighted, bool down)
{
    buttonLnf.drawButtonBackground (g, button, backgroundColour, highlighted, down);
}

void SettingsLookAndFeel::drawButtonText (Graphics& g, TextButton& button, bool highlighted, bool down)
{
    buttonLnf.drawButtonText (g, button, highlighted, down);
}

// The box is min(width, 24) wide and spans the full height, both less 4 px. On a 200 x 24 button
// it is 20 x 20 at (2, 2), and the text starts at x = 24.
void SettingsLookAndFeel::drawToggleButton (Graphics& g, ToggleButton& button, bool, bool)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto s = jmin (w, 24);

    g.setColour (StandalonePalette::fieldBackground);
    g.fillRoundedRectangle (2.0f, 2.0f, (float) jmax (0, s - 4), (float) jmax (0, h - 4), 6.0f);

    // The toggled state wins over hover: an accent fill 2 px inside the box. Otherwise hover adds
    // a white veil 1 px inside it.
    if (button.getToggleState())
    {
        g.setColour (StandalonePalette::accent);
        g.fillRoundedRectangle (4.0f, 4.0f, (float) jmax (0, s - 8), (float) jmax (0, h - 8), 4.0f);
    }
    else if (button.isMouseOver (false))
    {
        g.setColour (hoverVeil());
        g.fillRoundedRectangle (3.0f, 3.0f, (float) jmax (0, s - 6), (float) jmax (0, h - 6), 5.0f);
    }

    g.setColour (button.findColour (ToggleButton::textColourId));
    g.setFont (getMontserratMediumFont (labelFontHeight));
    g.drawText (button.getButtonText(), Rectangle<int> (s, 0, jmax (0, w - s), h), Justification::centredLeft, false);
}

// Same scheme as drawToggleButton, in the rectangle given: accent fill inset 2 px when ticked,
// else a veil inset 1 px on hover.
void SettingsLookAndFeel::drawTickBox (Graphics& g, Component& component, float x, float y, float w, float h, bool ticked, bool, bool, bool)
{
    g.setColour (StandalonePalette::fieldBackground);
    g.fillRoundedRectangle (x, y, w, h, 6.0f);

    if (ticked)
    {
        g.setColour (StandalonePalette::accent);
        g.fillRoundedRectangle (x + 2.0f, y + 2.0f, w - 4.0f, h - 4.0f, 4.0f);
    }
    else if (component.isMouseOver (false))
    {
        g.setColour (hoverVeil());
        g.fillRoundedRectangle (x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f, 5.0f);
    }
}

// Clears to transparent first, and preparePopupMenuWindow makes the window non-opaque, so what
// lies outside the 12 px corner radius shows through.
void SettingsLookAndFeel::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    g.fillAll (Colours::transparentBlack);
    g.setColour (StandalonePalette::popupBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 12.0f);
}

// Insets the item by 6 px left and right and 2 px top and bottom, then by 12 px more on each side
// for the text. A tick takes up to 18 px on the left and as much on the right, so centred text
// stays centred; a submenu takes up to 16 px more on the right. For a 200-wide ticked item at x 0,
// the result is x 36 and width 128.
Rectangle<int> SettingsLookAndFeel::getPopupItemTextArea (Rectangle<int> area, bool isTicked, bool hasSubMenu)
{
    const Rectangle<int> r (area.getX() + 6, area.getY() + 2, jmax (0, area.getWidth() - 12), jmax (0, area.getHeight() - 4));
    auto x = r.getX() + 12;
    auto width = jmax (0, r.getWidth() - 24);

    if (isTicked)
    {
        const auto tick = jmin (width, 18);
        x += tick;
        width -= tick;
        width -= jmin (width, 18); // the same free strip on the right
    }

    // jmin keeps the width from dropping below zero in a narrow item.
    if (hasSubMenu)
        width -= jmin (width, 16);

    return { x, r.getY(), width, r.getHeight() };
}

void SettingsLookAndFeel::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const String& text, const String&, const Drawable*, const Colour* textColour)
{
    // A separator is a 1 px line across the middle, inset 10 px at each end.
    if (isSeparator)
    {
        g.setColour (StandalonePalette::buttonHover);
        g.fillRect (area.getX() + 10, area.getY() + area.getHeight() / 2, area.getWidth() - 20, 1);
        return;
    }

    const Rectangle<int> r (area.getX() + 6, area.getY() + 2, jmax (0, area.getWidth() - 12), jmax (0, area.getHeight() - 4));
    // Only an active item shows the highlight fill; an inactive one instead dims its text to
    // inactiveTextAlpha.
    if (isHighlighted && isActive)
    {
        g.setColour (StandalonePalette::buttonHover);
        g.fillRoundedRectangle (r.toFloat(), 8.0f);
    }

    auto colour = textColour != nullptr ? *textColour : Colours::white;
    if (! isActive)
        colour = colour.withAlpha (inactiveTextAlpha);
    g.setColour (colour);

    const auto textArea = getPopupItemTextArea (area, isTicked, hasSubMenu);
    // The 8 px dot is centred in the tick strip. It is worked out from r the same way
    // getPopupItemTextArea works out the tick, so it sits just left of the text.
    if (isTicked)
    {
        const auto tick = (float) jmin (jmax (0, r.getWidth() - 24), 18);
        g.fillEllipse (Rectangle<float> (8.0f, 8.0f).withCentre ({ (float) (r.getX() + 12) + tick / 2.0f, r.toFloat().getCentreY() }));
    }

    g.setFont (getMontserratMediumFont (labelFontHeight));
    g.drawText (text, textArea, Justification::centred, true);
}

// Keeps the base width plus 42 px, but fixes the heights at 30 for items and 10 for separators,
// whatever standardMenuItemHeight says.
void SettingsLookAndFeel::getIdealPopupMenuItemSize (const String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    idealHeight = isSeparator ? 10 : 30;
    if (! isSeparator)
        idealWidth += 42;
}

// A null target gives null, and a target with no parent is its own popup parent.
Component* SettingsLookAndFeel::findPopupParent (Component* target)
{
    if (target == nullptr)
        return nullptr;

    if (auto* window = dynamic_cast<DocumentWindow*> (target->getTopLevelComponent()))
        if (auto* content = window->getContentComponent())
            return content;

    return target->getParentComponent() != nullptr ? target->getParentComponent() : target;
}

// With a target component, the popup goes through findPopupParent; without one, the parent already
// in the options is returned unchanged, null included.
Component* SettingsLookAndFeel::getParentComponentForMenuOptions (const PopupMenu::Options& options)
{
    if (auto* target = options.getTargetComponent())
        return findPopupParent (target);

    return options.getParentComponent();
}

// Non-opaque, so the rounded corners drawn by drawPopupMenuBackground can show what lies behind.
void SettingsLookAndFeel::preparePopupMenuWindow (Component& window)
{
    window.setOpaque (false);
}

// The fill blends from the field colour to the hover colour by the animated hover amount, and a
// press counts as hover. A disabled box drops to alpha 115, focus adds a 1.4 px accent ring, and
// the chevron spans from 23 to 13 px left of the right edge.
void SettingsLookAndFeel::drawComboBox (Graphics& g, int width, int height, bool isButtonDown, int, int, int, int, ComboBox& box)
{
    const auto hover = getStandaloneHoverAmount (box, isButtonDown || box.isMouseOver (true));
    g.setColour (StandalonePalette::fieldBackground.interpolatedWith (StandalonePalette::buttonHover, hover).withAlpha (box.isEnabled() ? (uint8) 255 : disabledAlpha));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 12.0f);

    if (box.hasKeyboardFocus (false))
    {
        g.setColour (StandalonePalette::accent);
        g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 12.0f, 1.4f);
    }

    const auto centreY = (float) height / 2.0f;
    Path chevron;
    chevron.startNewSubPath ((float) width - 23.0f, centreY - 2.5f);
    chevron.lineTo ((float) width - 18.0f, centreY + 3.0f);
    chevron.lineTo ((float) width - 13.0f, centreY - 2.5f);
    g.setColour (Colours::white.withAlpha (box.isEnabled() ? 0.95f : 0.35f));
    g.strokePath (chevron, PathStrokeType (1.8f, PathStrokeType::curved, PathStrokeType::rounded));
}

void SettingsLookAndFeel::positionComboBoxText (ComboBox& box, Label& label)
{
    // The label ends 28 px from the right edge, 5 px short of where the chevron starts.
    label.setBounds (8, 1, box.getWidth() - 36, box.getHeight() - 2);
    label.setFont (getMontserratMediumFont (labelFontHeight));
    label.setColour (Label::textColourId, Colours::white);
    label.setJustificationType (Justification::centred);
}

// The base options, with the popup parented by findPopupParent like the other popups.
PopupMenu::Options SettingsLookAndFeel::getOptionsForComboBoxPopupMenu (ComboBox& box, Label& label)
{
    return LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label).withParentComponent (findPopupParent (&box));
}

// Draws in the fixed 15 px font, whatever font the label has, and paints no background; text that
// does not fit is not given an ellipsis.
void SettingsLookAndFeel::drawLabel (Graphics& g, Label& label)
{
    g.setColour (label.findColour (Label::textColourId));
    g.setFont (getMontserratMediumFont (labelFontHeight));
    g.drawText (label.getText(), label.getLocalBounds(), label.getJustificationType(), false);
}

void SettingsLookAndFeel::drawLevelMeter (Graphics& g, int width, int height, float level)
{
    // Halves round to even, as the meter's block count always has (3.5 lights 4 blocks).
    const auto lit = (int) std::nearbyint (jlimit (0.0f, 1.0f, level) * (float) meterBlocks);
    // The six 5 px gaps between the seven blocks take 30 px, and 1 px is kept on each side. A
    // meter 142 px wide gets blocks (140 - 30) / 7, about 15.7 px, wide.
    const auto blockWidth = ((float) jmax (0, width - 2) - 30.0f) / (float) meterBlocks;
    const auto blockHeight = (float) jmax (0, height - 2);
    // The corner radius is the smaller of 40% of the height and 45% of the width.
    const auto corner = jmin (0.4f * blockHeight, 0.45f * blockWidth);

    for (int i = 0; i < meterBlocks; ++i)
    {
        const auto on = i < lit;
        // Only the last block uses meterPeak. Since 6.5 rounds to 6, it lights only when level * 7
        // is above 6.5, a level above about 0.93.
        g.setColour (! on ? StandalonePalette::fieldBackground : (i == meterBlocks - 1 ? StandalonePalette::meterPeak : StandalonePalette::meterLit));
        g.fillRoundedRectangle ((float) i * (blockWidth + 5.0f) + 1.0f, 1.0f, blockWidth, blockHeight, corner);
    }
}
} // namespace juce::galdren_standalone
