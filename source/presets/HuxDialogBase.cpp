/*
 * Draws the shared dialog card, lays out its header and keeps each dialog to one answer: answered
 * is set by the first call to answer and blocks every later one. The helpers for keys, the message
 * area and the button row give the derived dialogs one shared geometry.
 */
#include "presets/HuxDialogBase.h"

#include "presets/DialogColours.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/PanelStyle.h"
#include "ui/lookandfeel/ShadowedPanel.h"

namespace huxDSP::presets
{
namespace
{
const juce::String headerText ("huxDSP  |");
constexpr int headerBottom = 48;

void setUpHeaderLabel (juce::Label& label, const juce::String& text, const juce::Font& font)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, DialogColours::headerText);
    label.setJustificationType (juce::Justification::centredLeft);
}
} // namespace

HuxDialogBase::HuxDialogBase (const juce::String& title)
{
    setWantsKeyboardFocus (true);

    setUpHeaderLabel (headerLabel, headerText, getMontserratBoldFont (16.0f));
    // The header label is exactly as wide as its text: no inset, or the text would be squeezed.
    headerLabel.setBorderSize ({});
    setUpHeaderLabel (titleLabel, title, getMontserratMediumFont (16.0f));
    addAndMakeVisible (headerLabel);
    addAndMakeVisible (titleLabel);
}

juce::String HuxDialogBase::getTitleText() const
{
    return titleLabel.getText();
}

void HuxDialogBase::paint (juce::Graphics& g)
{
    auto style = makeDefaultPanelStyle();
    style.cornerRadius = 12.0f;
    drawShadowedPanel (g, getLocalBounds().toFloat(), style);

    g.setColour (DialogColours::separator);
    // The one-pixel separator sits at y 48, inset 12 px at each side.
    g.fillRect (12, juce::jmin (getHeight(), headerBottom), getWidth() - 24, 1);
}

void HuxDialogBase::resized()
{
    const auto areaWidth = juce::jmax (0, getWidth() - 24);
    // The header row runs from y 6 to 42; a card under 48 high gets its height less 12 instead.
    const auto areaHeight = getHeight() >= headerBottom ? 36 : juce::jmax (0, getHeight() - 12);
    const auto textWidth = (int) std::ceil (headerLabel.getFont().getStringWidthFloat (headerText));
    // The header label is measured to its text and capped at the inner width, and the title takes
    // what remains, starting right after it.
    const auto headerWidth = juce::jmin (areaWidth, textWidth);

    headerLabel.setBounds (12, 6, headerWidth, areaHeight);
    titleLabel.setBounds (12 + headerWidth, 6, areaWidth - headerWidth, areaHeight);
}

void HuxDialogBase::answer (std::function<void()> callback)
{
    if (answered)
        return;

    // Set before the callback runs, so an answer that the callback itself triggers is ignored too.
    answered = true;
    if (callback)
        callback();
}

void HuxDialogBase::paintMessage (juce::Graphics& g, const juce::String& message) const
{
    g.setColour (DialogColours::messageText);
    g.setFont (getMontserratMediumFont (16.0f));
    // At the default 640 x 224 the message fills 612 x 112 from y 62, ending at 174, above the
    // buttons at 180.
    g.drawFittedText (message, 14, 62, juce::jmax (0, getWidth() - 28), juce::jmax (0, getHeight() - 112), juce::Justification::centred, 6);
}

bool HuxDialogBase::isReturnKey (const juce::KeyPress& key)
{
    const auto character = key.getTextCharacter();
    // Checking the character as well catches a Return that arrives only as text.
    return key.isKeyCode (juce::KeyPress::returnKey) || character == '\r' || character == '\n';
}

bool HuxDialogBase::isPlainEscapeKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return key.isKeyCode (juce::KeyPress::escapeKey) && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
}
} // namespace huxDSP::presets
