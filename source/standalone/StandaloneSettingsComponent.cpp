/*
 * Builds the audio settings card and the dimmed layer that holds it. The card's CLOSE button calls
 * onClose, which the host turns into its dismiss callback, and RESET AUDIO hands over to the
 * selector. The mute toggle exists only when the processor may feed back; it writes the holder's
 * mute value and follows that value through a referring Value. The card takes its height from the
 * selector and resizes whenever the selector's bounds change, while the host keeps it centred and
 * dismisses it on Escape or on a release outside it.
 */
#include "StandaloneSettingsComponent.h"

#include "HoverAnimator.h"
#include "HuxStandalonePluginHolder.h"
#include "StandalonePalette.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/PanelStyle.h"
#include "ui/lookandfeel/ShadowedPanel.h"

namespace juce::galdren_standalone
{
namespace
{
const Colour headerText { 0xfff2f0e9 };
const char* const headerText1 = "huxDSP  |";
constexpr int footerSpace = 112; // header, footer and margins around the selector
} // namespace

StandaloneSettingsComponent::StandaloneSettingsComponent (HuxStandalonePluginHolder& owner, AudioDeviceManager& deviceManager, int maxOutputs)
    : selector (deviceManager, maxOutputs, lookAndFeel, owner.settings, &owner.deviceReconnector),
      holder (owner)
{
    // Referring to the holder's value means a mute change made anywhere, here or in the banner,
    // reaches valueChanged and updates the toggle's text.
    muteValue.referTo (holder.shouldMuteInput);

    setOpaque (false);
    // Children that set no look-and-feel of their own inherit this one; the destructor clears it
    // from every child before the member look-and-feel is destroyed.
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (headerLabel);
    headerLabel.setText (headerText1, dontSendNotification);
    headerLabel.setFont (getMontserratBoldFont (16.0f));
    headerLabel.setColour (Label::textColourId, headerText);
    headerLabel.setJustificationType (Justification::centredLeft);

    addAndMakeVisible (titleLabel);
    titleLabel.setText ("Audio Settings", dontSendNotification);
    titleLabel.setFont (getMontserratMediumFont (16.0f));
    titleLabel.setColour (Label::textColourId, headerText);
    titleLabel.setJustificationType (Justification::centredLeft);

    addAndMakeVisible (selector);

    for (auto [button, text] : { std::pair { &closeButton, "CLOSE" }, std::pair { &resetButton, "RESET AUDIO" } })
    {
        addAndMakeVisible (button);
        button->setLookAndFeel (&lookAndFeel);
        button->setButtonText (text);
        attachHoverAnimator (*button);
    }
    closeButton.onClick = [this] {
        if (onClose != nullptr)
            onClose();
    };
    resetButton.onClick = [this] { selector.resetAudioSettings(); };

    muteValue.addListener (this);

    // The mute toggle is added only for a processor that may feed back; without it, resized()
    // measures RESET AUDIO's space from the left margin.
    if (holder.processorHasPotentialFeedbackLoop)
    {
        addAndMakeVisible (muteToggle);
        muteToggle.setLookAndFeel (&lookAndFeel);
        muteToggle.getProperties().set (standaloneProperties::dangerWhenOn, true);
        attachHoverAnimator (muteToggle);
        // Clicking does not flip the toggle itself: the toggle's state is set only by
        // updateMuteToggle, once the holder's value has changed.
        muteToggle.onClick = [this] { holder.shouldMuteInput = ! (bool) muteValue.getValue(); };
        updateMuteToggle();
    }

    setSize (width, minimumHeight);
    // The second setSize reads the selector height that the first setSize laid out, so the card
    // grows past 608 only if the selector needs more room.
    setSize (width, wantedHeight());
}

StandaloneSettingsComponent::~StandaloneSettingsComponent()
{
    muteValue.removeListener (this);

    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

int StandaloneSettingsComponent::wantedHeight() const
{
    // Example: at 608 high, resized() gives the selector 608 - 32 - 32 - 48 = 496, and 496 + 112
    // gives 608 again, so the size is stable.
    return jmax (minimumHeight, selector.getHeight() + footerSpace);
}

void StandaloneSettingsComponent::valueChanged (Value&)
{
    updateMuteToggle();
}

void StandaloneSettingsComponent::updateMuteToggle()
{
    const auto muted = (bool) muteValue.getValue();
    muteToggle.setToggleState (muted, dontSendNotification);
    muteToggle.setButtonText (muted ? "MUTED" : "LIVE");
    muteToggle.repaint();
}

void StandaloneSettingsComponent::childBoundsChanged (Component* child)
{
    // Only changes to the selector's own bounds resize the card; the other children's bounds
    // changes are ignored.
    if (child == &selector)
        setSize (width, wantedHeight());
}

void StandaloneSettingsComponent::paint (Graphics& g)
{
    drawShadowedPanel (g, getLocalBounds().toFloat(), makeDefaultPanelStyle());
    g.setColour (StandalonePalette::panelDivider.withAlpha (0.85f));
    // A 1-pixel divider at y 48 (or at the bottom edge of a shorter card), inset 16 pixels on each
    // side.
    g.fillRect (16, jmin (getHeight(), 48), getWidth() - 32, 1);
}

void StandaloneSettingsComponent::resized()
{
    const auto innerWidth = jmax (0, getWidth() - 32);
    const auto innerHeight = jmax (0, getHeight() - 32);
    const auto headerHeight = jmin (innerHeight, 32);
    // On a short card the selector shrinks first, then the footer. Example: a 100-high card has an
    // inner height of 68, a header of 32, a footer of 36 and a selector of 0.
    const auto footerHeight = jmin (innerHeight - headerHeight, 48);
    const auto selectorHeight = innerHeight - headerHeight - footerHeight;
    const auto selectorTop = headerHeight + 16;
    const auto buttonY = selectorTop + selectorHeight + 8;

    // The header label is exactly as wide as its text in its font, so the title starts right after
    // it.
    const auto headerWidth = jmin (innerWidth, (int) std::ceil (headerLabel.getFont().getStringWidthFloat (headerText1)));
    headerLabel.setBounds (16, 8, headerWidth, headerHeight);
    titleLabel.setBounds (16 + headerWidth, 8, innerWidth - headerWidth, headerHeight);

    // CLOSE ends at the card's right margin: at width W its x is W - 126 and its right edge is W -
    // 16.
    closeButton.setBounds (innerWidth - 94, buttonY, 110, 32);

    auto left = 16;
    if (muteToggle.isVisible())
    {
        muteToggle.setBounds (16, buttonY, 110, 32);
        left = muteToggle.getRight();
    }

    // RESET AUDIO (132 wide) is centred in the gap between the left edge (the margin or the mute
    // toggle) and CLOSE; a gap narrower than 132 puts it at that left edge. Example: at width 644
    // with the toggle shown, (518 - 126 - 132) / 2 = 130, so x = 256.
    resetButton.setBounds (left + jmax (0, closeButton.getX() - left - 132) / 2, buttonY, 132, 32);
    selector.setBounds (16, selectorTop, innerWidth, selectorHeight);
}

//==============================================================================
StandaloneSettingsHost::StandaloneSettingsHost (std::unique_ptr<StandaloneSettingsComponent> card, std::function<void()> dismiss)
    : panel (std::move (card)), onDismiss (std::move (dismiss))
{
    // Not opaque, so the content beneath shows through the half-transparent fill.
    setOpaque (false);
    // Taking the keyboard focus lets Escape reach keyPressed.
    setWantsKeyboardFocus (true);
    addAndMakeVisible (*panel);
    panel->onClose = [this] {
        if (onDismiss != nullptr)
            onDismiss();
    };
}

void StandaloneSettingsHost::paint (Graphics& g)
{
    g.fillAll (Colour (0x80000000));
}

void StandaloneSettingsHost::resized()
{
    // A card that arrives with no width or height falls back to 580 wide or 544 high before it is
    // centred.
    if (panel->getWidth() <= 0)
        panel->setSize (580, panel->getHeight());
    if (panel->getHeight() <= 0)
        panel->setSize (panel->getWidth(), 544);

    panel->setCentrePosition (getLocalBounds().getCentre());
}

void StandaloneSettingsHost::mouseUp (const MouseEvent& event)
{
    // Only presses that began on the dimmed area arrive here; the card takes its own.
    if (event.eventComponent == this && ! panel->getBounds().contains (event.getPosition()) && onDismiss != nullptr)
        onDismiss();
}

bool StandaloneSettingsHost::keyPressed (const KeyPress& key)
{
    // Other keys return false so that they pass on to the parents.
    if (key.getKeyCode() != KeyPress::escapeKey)
        return false;

    if (onDismiss != nullptr)
        onDismiss();
    return true;
}

std::unique_ptr<StandaloneSettingsHost> makeSettingsHost (std::unique_ptr<StandaloneSettingsComponent> panel, std::function<void()> onDismiss)
{
    return std::make_unique<StandaloneSettingsHost> (std::move (panel), std::move (onDismiss));
}
} // namespace juce::galdren_standalone
