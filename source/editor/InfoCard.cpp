/*
 * Builds the about card: three rounded buttons stacked under the product name, the version and a
 * thin rule, all drawn by a private look-and-feel that mixes the hover, press and click-flash
 * colours. Each button's handler first triggers its flash and then runs its action. Two actions
 * hand a URL to the opener, which falls back to launchInBrowser when none is given. The third
 * action flips the shortcuts setting in the processor's state tree and mirrors it in the button's
 * lamp. The card owns the look-and-feel, and its destructor detaches it from every button.
 */
#include "editor/InfoCard.h"

#include "editor/BrowserLauncher.h"
#include "editor/UiShortcutsSetting.h"
#include "processor/GaldrenAudioProcessor.h"
#include "ui/lookandfeel/ClickFlashes.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/lookandfeel/ShadowedPanel.h"

namespace
{
constexpr auto makerWebsite = "https://www.huxdsp.com";

// The card's fixed size; the constructor applies it, and resized lays out against getWidth.
constexpr int cardWidth = 240, cardHeight = 312;
// Buttons are centred and stacked from y 140 every 56 pixels, so their tops are at 140, 196 and
// 252, and the last ends at 292, 20 pixels above the card's bottom.
constexpr int buttonWidth = 176, buttonHeight = 40, buttonPitch = 56, firstButtonY = 140;
constexpr float buttonCornerRadius = 12.0f, buttonFontHeight = 16.0f;
// The lamp has a 4-pixel radius, and its centre sits 18 pixels in from the button's right edge.
constexpr float lampRadius = 4.0f, lampInset = 18.0f;

const juce::Colour versionColour{ 0xff9a9a9a };
const juce::Colour ruleColour = juce::Colours::white.withAlpha (0.12f);
} // namespace

/** The card's buttons: the editor's rounded button fill following the hover fade, brightening
    towards the flash colour while the button's click flash runs; a toggleable button carries a
    lamp at its right end, lit while it is on. */
class InfoCard::LinkButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Font getTextButtonFont (juce::TextButton&, int) override
    {
        return getMontserratMediumFont (buttonFontHeight);
    }

    // The framework's colour argument is ignored. A held button shows the pressed fill, otherwise
    // the hover fade chooses the mix, and the flash amount then pulls either one towards the flash
    // colour.
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override
    {
        const auto bounds = button.getLocalBounds().toFloat();
        const auto fill = shouldDrawButtonAsDown ? Palette::pressedFill()
                                                 : Palette::hoverMix (getHoverAmount (button, shouldDrawButtonAsHighlighted));
        g.setColour (fill.interpolatedWith (Palette::flashFill, getFlashAmount (button)));
        g.fillRoundedRectangle (bounds, buttonCornerRadius);

        if (! button.isToggleable())
            return;

        const auto lamp = juce::Rectangle<float> (lampRadius * 2.0f, lampRadius * 2.0f)
                              .withCentre ({ bounds.getRight() - lampInset, bounds.getCentreY() });
        // An on lamp gets a faint halo 3 pixels wider than itself under its white core; an off
        // lamp is a dark dot.
        if (button.getToggleState())
        {
            g.setColour (juce::Colours::white.withAlpha (0.25f));
            g.fillEllipse (lamp.expanded (3.0f));
            g.setColour (juce::Colours::white);
        }
        else
        {
            g.setColour (Palette::darkShade);
        }
        g.fillEllipse (lamp);
    }

    // Text is always white and centred, whatever the button's colour ids or its highlight and down
    // state.
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool) override
    {
        g.setColour (juce::Colours::white);
        g.setFont (getTextButtonFont (button, button.getHeight()));
        g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
    }
};

InfoCard::InfoCard (GaldrenAudioProcessor& p, UrlOpener opener)
    : processor (p),
      openUrl (opener ? std::move (opener) : UrlOpener (launchInBrowser)),
      buttonLnf (std::make_unique<LinkButtonLookAndFeel>())
{
    addCardButton (manualButton, [this]
                   { openUrl (juce::URL (makerWebsite).getChildURL ("manuals")); });
    addCardButton (websiteButton, [this]
                   { openUrl (juce::URL (makerWebsite)); });
    addCardButton (shortcutsButton, [this]
                   { flipShortcuts(); });

    shortcutsButton.setToggleable (true);
    // The lamp starts from the stored setting; dontSendNotification keeps this from running the
    // button's onClick.
    shortcutsButton.setToggleState (getUiShortcutsEnabled (processor.valueTreeState.state), juce::dontSendNotification);

    setSize (cardWidth, cardHeight);
}

InfoCard::~InfoCard()
{
    // Detached here, so no button still points at the look-and-feel when buttonLnf is freed.
    for (auto* button : { &manualButton, &websiteButton, &shortcutsButton })
        button->setLookAndFeel (nullptr);
}

void InfoCard::addCardButton (juce::TextButton& button, std::function<void()> action)
{
    button.setLookAndFeel (buttonLnf.get());
    // The editor keeps the keyboard focus, so its shortcuts work while the card is open.
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
    // The lambda holds the button by reference; the button is a member of this card, so it
    // outlives its own handler.
    button.onClick = [&button, doAction = std::move (action)]
    {
        triggerFlash (button);
        doAction();
    };
    registerHover (button, false);
    addAndMakeVisible (button);
}

void InfoCard::flipShortcuts()
{
    auto& state = processor.valueTreeState.state;
    // Reads, inverts and writes the property. An absent property reads as true, so the first flip
    // stores false.
    setUiShortcutsEnabled (state, ! getUiShortcutsEnabled (state));
    // The lamp is read back from the tree after the write, so it shows what the tree holds.
    shortcutsButton.setToggleState (getUiShortcutsEnabled (state), juce::dontSendNotification);
}

void InfoCard::resized()
{
    auto y = firstButtonY;
    for (auto* button : { &manualButton, &websiteButton, &shortcutsButton })
    {
        // (240 - 176) / 2 gives each button an x of 32.
        button->setBounds ((getWidth() - buttonWidth) / 2, y, buttonWidth, buttonHeight);
        y += buttonPitch;
    }
}

void InfoCard::paint (juce::Graphics& g)
{
    // An opaque body: the header's controls under the card must not show through its text.
    // Under it, the panel's inner shadows would not show either.
    auto style = makeDefaultPanelStyle();
    style.cornerRadius = 16.0f;
    // Forcing both gradient ends to alpha 1 makes the body opaque; clearing both shadow colours
    // drops the inner shadows.
    style.gradientTop = style.gradientTop.withAlpha (1.0f);
    style.gradientBottom = style.gradientBottom.withAlpha (1.0f);
    style.shadowA.colour = style.shadowB.colour = juce::Colours::transparentBlack;
    drawShadowedPanel (g, getLocalBounds().toFloat(), style);

    const auto width = getWidth();
    g.setColour (juce::Colours::white);
    g.setFont (getJostFont (34.0f));
    // Fixed rows: the title fills y 36 to 76, the version 78 to 98, and a one-pixel rule as wide
    // as the buttons sits at 116, above the first button at 140.
    g.drawText ("GALDREN", 0, 36, width, 40, juce::Justification::centred, false);

    g.setColour (versionColour);
    g.setFont (getMontserratLightFont (14.0f));
    g.drawText ("1.0.0", 0, 78, width, 20, juce::Justification::centred, false);

    g.setColour (ruleColour);
    g.fillRect ((width - buttonWidth) / 2, 116, buttonWidth, 1);
}
