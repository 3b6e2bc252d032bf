/*
 * Paints the preset strip and lays out its four buttons. The bar keeps a copy of the controller's
 * style and each button points into that copy, so nothing shows until applyStyle has run. Clicks
 * call straight into the controller; each button's hover fill comes from the fader attached in the
 * constructor and is forced full while presetPopupOpen is set.
 */
#include "presets/PresetBar.h"

#include "presets/PresetHoverFader.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

namespace huxDSP::presets
{
namespace
{
constexpr float buttonFontHeight = 21.0f;
constexpr float rounded = 12.0f;
} // namespace

juce::String fitTextWithEllipsis (const juce::Font& font, const juce::String& text, float width)
{
    if (font.getStringWidthFloat (text) <= width)
        return text;

    const auto ellipsisWidth = font.getStringWidthFloat ("...");
    auto n = text.length();

    // Characters drop from the end until the prefix plus "..." fits; at n = 0 the loop stops and
    // "..." is returned alone, even if that is wider.
    while (n >= 1 && font.getStringWidthFloat (text.substring (0, n)) + ellipsisWidth > width)
        --n;

    return text.substring (0, n) + "...";
}

void drawFittedButtonText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    const auto font = g.getCurrentFont();
    const auto width = area.getWidth();
    const auto shown = fitTextWithEllipsis (font, text, width);

    juce::GlyphArrangement glyphs;
    // The x centres the fitted text by its width; the y is provisional, and the translation below
    // settles it.
    glyphs.addLineOfText (font, shown, area.getX() + (width - font.getStringWidthFloat (shown)) * 0.5f, area.getY());

    juce::Path path;
    glyphs.createPath (path);

    // Centre the ink, not the font box: digits and capitals would otherwise sit high.
    const auto ink = path.getBounds();
    // Area y 0, height 40 and ink from y 10 to 26 give a shift of 20 - 8 - 10 = 2.
    path.applyTransform (juce::AffineTransform::translation (0.0f, area.getY() + area.getHeight() * 0.5f - ink.getHeight() * 0.5f - ink.getY()));
    g.fillPath (path);
}

//==============================================================================
Controller::Bar::PresetButton::PresetButton (const juce::String& buttonText, std::array<float, 4> cornerRadii)
    : juce::Button (buttonText), corners (cornerRadii)
{
    // The buttons neither want the keyboard focus nor take it on click.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

Controller::Bar::PresetButton::~PresetButton() = default;

void Controller::Bar::PresetButton::setStyle (const Style* newStyle)
{
    style = newStyle;
}

void Controller::Bar::PresetButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (style == nullptr)
    {
        g.fillAll (juce::Colours::transparentBlack);
        return;
    }

    const auto enabled = isEnabled();
    const auto forcedTarget = enabled && presetPopupOpen.load();

    // The forced state is pushed only when it changes; when setHoverFaderForced returns false, the
    // hoverAlpha property is set straight to 1 or 0.
    if (forcedTarget != hoverForced)
    {
        if (! setHoverFaderForced (*this, forcedTarget))
            getProperties().set ("hoverAlpha", forcedTarget ? 1.0 : 0.0);
        hoverForced = forcedTarget;
    }

    // While presetPopupOpen is set, each enabled button draws as hovered whether or not the mouse
    // is over it.
    const auto amount = getHoverAlpha (*this, enabled && (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown || forcedTarget));
    const auto fill = shouldDrawButtonAsDown && enabled ? Palette::pressedFill() : Palette::hoverMix (amount);

    const auto radius = style->cornerRadius;
    juce::Path shape;
    // A corner is rounded only when its entry in corners is above 0; the radius always comes from
    // the style.
    shape.addRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), radius, radius, corners[0] > 0.0f, corners[1] > 0.0f, corners[2] > 0.0f, corners[3] > 0.0f);
    g.setColour (fill);
    g.fillPath (shape);

    const auto label = getButtonText();
    const auto bounds = getLocalBounds().toFloat();
    g.setFont (getMontserratMediumFont (buttonFontHeight));

    // The arrows are centred by their font box; other labels go through drawFittedButtonText, "+"
    // in white and the name in the style's text colour.
    if (label == "<" || label == ">")
    {
        g.setColour (juce::Colours::white);
        g.drawText (label, bounds, juce::Justification::centred, true);
    }
    else
    {
        g.setColour (label == "+" ? juce::Colours::white : style->textColour);
        drawFittedButtonText (g, label, bounds);
    }
}

Controller::Bar::DisplayButton::DisplayButton()
    : PresetButton ({}, { 0.0f, 0.0f, 0.0f, 0.0f })
{
}

Controller::Bar::DisplayButton::~DisplayButton() = default;

//==============================================================================
Controller::Bar::Bar (Controller& owner)
    : saveButton ("+", { rounded, 0.0f, rounded, 0.0f }),
      prevButton ("<", { 0.0f, 0.0f, 0.0f, 0.0f }),
      nextButton (">", { 0.0f, rounded, 0.0f, rounded }),
      controller (owner)
{
    saveButton.onClick = [this] { controller.showSaveDialog(); };
    displayButton.onClick = [this] { controller.showPresetPopup(); };
    prevButton.onClick = [this] { controller.previousPreset(); };
    nextButton.onClick = [this] { controller.nextPreset(); };

    for (auto* button : std::initializer_list<PresetButton*>{ &saveButton, &displayButton, &prevButton, &nextButton })
    {
        attachHoverFader (*button);
        addAndMakeVisible (*button);
    }
}

Controller::Bar::~Bar() = default;

void Controller::Bar::applyStyle (const Style& newStyle)
{
    style = newStyle;

    for (auto* button : std::initializer_list<PresetButton*>{ &saveButton, &displayButton, &prevButton, &nextButton })
    {
        button->setStyle (&style);
        button->repaint();
    }

    repaint();
}

void Controller::Bar::setOverlay (juce::Component* overlay)
{
    overlayComponent = overlay;
    // Laying out at once puts a newly set overlay over the display button.
    resized();
}

void Controller::Bar::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (style.barFill);
    g.fillRoundedRectangle (bounds, style.cornerRadius);

    const auto ow = style.barOutlineWidth;

    if (ow > 0.0f)
    {
        g.setColour (style.barOutline);
        // The stroke is inset by half its width to stay inside the bounds: a 2 px outline is drawn
        // on a rectangle starting at (1, 1).
        g.drawRoundedRectangle (ow * 0.5f, ow * 0.5f, juce::jmax (0.0f, bounds.getWidth() - ow), juce::jmax (0.0f, bounds.getHeight() - ow), style.cornerRadius, ow);
    }
}

void Controller::Bar::resized()
{
    // u rounds down: a 300 px bar gives u = 10, the buttons end at 280 and 20 px of background
    // show at the right.
    const auto u = getWidth() / 28;
    const auto h = getHeight();
    saveButton.setBounds (0, 0, 2 * u, h);
    displayButton.setBounds (2 * u, 0, 22 * u, h);
    prevButton.setBounds (24 * u, 0, 2 * u, h);
    nextButton.setBounds (26 * u, 0, 2 * u, h);

    if (auto* overlay = overlayComponent.getComponent())
        overlay->setBounds (displayButton.getBounds());
}
} // namespace huxDSP::presets
