/*
 * Shows the amp tab for whichever of two channels the channel-switch parameter selects. The view
 * has a stretched background picture, nine image knobs on a per-channel grid, a lamp area whose
 * picture follows the amp bypass parameter, a channel button drawn as the other channel's icon,
 * and an advanced card of six toggles opened by the plus button. bindChannel attaches the knobs
 * and five of the toggles to the chosen channel's parameters and keeps any open drag gesture
 * consistent across the rebind; SAFE stays bound to a single parameter. resized and paint choose
 * the knob look-and-feel, grid, picture and lamp area afresh from the channel parameter each time.
 */
#include "editor/views/AmpView.h"

#include "editor/views/ParameterGesture.h"
#include "editor/views/amp/AdvancedAmpCard.h"
#include "editor/views/amp/KnobLookAndFeel.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "ui/EmbeddedImages.h"
#include "ui/lookandfeel/AdvancedAmpToggleButtonLookAndFeel.h"
#include "ui/lookandfeel/ColourFades.h"
#include "ui/lookandfeel/ComponentProperties.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/NoDrawLookAndFeel.h"
#include "ui/lookandfeel/PresetSelectorButtonLookAndFeel.h"

#include <cmath>

namespace
{
namespace ids = ParameterIds;

/** The parameters one channel binds, knobs in the view's order. */
struct ChannelParameters
{
    // Indexed like the knobs array; slot 6 is the output knob, whose tooltip the constructor sets
    // for both channels.
    std::array<const char*, 9> knobs;
    const char* bright;
    const char* hpf;
    const char* tight;
    const char* sag;
    const char* powerAmp;
    const char* firstKnobTooltip;
    const char* secondKnobTooltip;
};

const ChannelParameters gleanParameters {
    { ids::gleanVol1, ids::gleanVol2, ids::gleanBass, ids::gleanMid, ids::gleanTreble, ids::gleanMaster, ids::ampGleanOutput, ids::gleanPresence, ids::gleanDepth },
    ids::gleanBright, ids::gleanHPF, ids::gleanDjent, ids::gleanSagOn, ids::gleanPowerAmp6L6, "777 Vol1", "777 Vol2"
};

const ChannelParameters parameters7170 {
    { ids::amp7170Gain, ids::amp7170Bloom, ids::amp7170Bass, ids::amp7170Mid, ids::amp7170Treble, ids::amp7170Master, ids::amp7170Output, ids::amp7170Presence, ids::amp7170Depth },
    ids::amp7170Bright, ids::amp7170HPF, ids::amp7170Djent, ids::amp7170SagOn, ids::amp7170PowerAmp6L6, "7170 Gain", "7170 Bloom"
};

const ChannelParameters& parametersFor (bool is7170)
{
    return is7170 ? parameters7170 : gleanParameters;
}

constexpr int knobSize = 48;
// Knob x positions in 16-pixel grid units; for example, the first knob sits at 8.5 * 16 = 136
// pixels on one channel and 13 * 16 = 208 on the other.
constexpr float gleanKnobGrid[] = { 8.5f, 13.0f, 18.0f, 22.5f, 27.0f, 33.0f, 37.5f, 43.0f, 48.5f };
constexpr float knob7170Grid[] = { 13.0f, 17.0f, 21.0f, 25.0f, 29.0f, 33.0f, 37.0f, 41.0f, 45.0f };
constexpr int gleanKnobTop = 336, knob7170Top = 352;
constexpr int gridUnit = 16;

// Fixed rectangles in view coordinates; the lamp areas are also the click targets that mouseDown
// tests for the bypass flip.
const juce::Rectangle<int> advancedButtonArea { 48, 516, 40, 40 };
const juce::Rectangle<int> channelButtonArea { 864, 516, 80, 40 };
const juce::Rectangle<float> gleanLampArea { 832.0f, 240.0f, 128.0f, 160.0f };
const juce::Rectangle<float> lamp7170Area { 768.0f, 304.0f, 144.0f, 112.0f };

// The card starts at x 96, right of the advanced button's end at 48 + 40 = 88. It has 16 pixels of
// padding at each end and 8 pixels between toggles.
constexpr int cardLeft = 96, cardHeight = 40, cardPadding = 16;
constexpr int toggleHeight = 24, toggleGap = 8, toggleTextPadding = 16;
constexpr int toggleFadeMs = 150;

/** A toggle's width: its text in the toggles' font, rounded up, and room around it. */
int toggleWidthFor (const juce::String& text)
{
    // Example: text measuring 40.2 pixels rounds up to 41, plus 16 of padding, for a width of 57.
    return (int) std::ceil (getMontserratMediumFont (18.0f).getStringWidthFloat (text)) + toggleTextPadding;
}
} // namespace

AmpView::AmpView (GaldrenAudioProcessor& p)
    : TabView (nullptr, 0), // the view paints its channel's picture itself
      processor (p),
      channelValue (p.valueTreeState.getRawParameterValue (ids::channelSwitch)),
      ampBypassValue (p.valueTreeState.getRawParameterValue (ids::tabBypassAmp))
{
    backgrounds[0] = loadEmbeddedImage ("GAL_AMP_GLEAN_BG_png");
    backgrounds[1] = loadEmbeddedImage ("GAL_AMP_7170_BG_png");
    gleanKnobImage = loadEmbeddedImage ("GAL_AMP_GLEAN_KNOB_png");
    knob7170Image = loadEmbeddedImage ("GAL_AMP_7170_KNOB_png");
    lamp7170PowerImage = loadEmbeddedImage ("GAL_7170_POWER_ON_png");
    lamp7170AllImage = loadEmbeddedImage ("GAL_7170_ALL_ON_png");
    gleanLampImage = loadEmbeddedImage ("GAL_AMP_GLEAN_LED_png");
    gleanIcon = loadEmbeddedImage ("GAL_GLEAN_ICON_png");
    icon7170 = loadEmbeddedImage ("GAL_7170_ICON_png");

    // Each look-and-feel draws its own knob picture; resized moves the knobs between them with the
    // channel.
    gleanKnobLnf = std::make_unique<KnobLookAndFeel> (gleanKnobImage);
    knob7170Lnf = std::make_unique<KnobLookAndFeel> (knob7170Image);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& knob = knobs[i];
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setLookAndFeel (gleanKnobLnf.get());
        // knobHeld tracks each drag by index, so bindChannel and the destructor can end or reopen
        // that knob's gesture.
        knob.onDragStart = [this, i] { knobHeld[i] = true; };
        knob.onDragEnd = [this, i] { knobHeld[i] = false; };
        addAndMakeVisible (knob);
    }
    knobs[6].setTooltip ("Amp Output (post power amp)");

    setUpToggle (hpfToggle, "HPF");
    setUpToggle (tightToggle, "TIGHT");
    setUpToggle (brightToggle, "BRIGHT");
    setUpToggle (sagToggle, "SAG");
    setUpToggle (powerAmpToggle, "6L6");
    setUpToggle (safeToggle, "SAFE");
    // Marks the valve toggle so its off text stays white; addClickColourFade reads the same
    // property.
    powerAmpToggle.getProperties().set (ComponentProperties::forceWhiteOffText, true);

    // SAFE is bound once, to one parameter shared by both channels, and bindChannel never rebinds
    // it.
    safeAttachment = std::make_unique<ButtonAttachment> (p.valueTreeState, ids::safeMode, safeToggle);

    advancedCard = std::make_unique<AdvancedAmpCard>();
    // Added hidden; toggleAdvanced shows it.
    addChildComponent (*advancedCard);

    addAndMakeVisible (advancedButton);
    advancedButton.setClickingTogglesState (true);
    advancedButton.setButtonText ("+");
    advancedButton.setLookAndFeel (&PresetSelectorButtonLookAndFeel::getInstance());
    advancedButton.getProperties().set (ComponentProperties::suppressToggleOverlay, true);
    registerHover (advancedButton, false);
    for (const auto colourId : { juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        advancedButton.setColour (colourId, juce::Colours::white.withAlpha (0.9f));
    advancedButton.onClick = [this] { toggleAdvanced(); };

    addAndMakeVisible (channelButton);
    channelButton.setClickingTogglesState (false);
    // Left without text, because paintOverChildren draws the other channel's icon over the button.
    channelButton.setButtonText ({});
    registerHover (channelButton, false);
    channelButton.setLookAndFeel (&NoDrawLookAndFeel::getInstance());
    for (const auto colourId : { juce::TextButton::buttonColourId, juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        channelButton.setColour (colourId, juce::Colours::transparentBlack);
    channelButton.onClick = [this] { flipInOneGesture (ids::channelSwitch); };

    // Binds to the channel the parameter holds at construction.
    bindChannel (is7170Shown());
    updatePowerAmpText();
}

AmpView::~AmpView()
{
    // Detached while the knob look-and-feels, owned by this view, still exist.
    for (auto& knob : knobs)
        knob.setLookAndFeel (nullptr);
    for (auto* toggle : { &brightToggle, &hpfToggle, &powerAmpToggle, &tightToggle, &safeToggle, &sagToggle })
        toggle->setLookAndFeel (nullptr);
    advancedButton.setLookAndFeel (nullptr);
    channelButton.setLookAndFeel (nullptr);

    // A knob held while the view goes: its parameter's gesture ends here, since neither the
    // attachment nor the slider's own end of drag (which comes later) reaches it.
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        if (knobHeld[i] && knobParameters[i] != nullptr)
            knobParameters[i]->endChangeGesture();
        // Cleared so a later end of drag from the slider cannot write into this view's knobHeld.
        knobs[i].onDragStart = nullptr;
        knobs[i].onDragEnd = nullptr;
    }
}

void AmpView::setUpToggle (juce::TextButton& toggle, const juce::String& text)
{
    toggle.setClickingTogglesState (true);
    toggle.setButtonText (text);
    toggle.setLookAndFeel (&AdvancedAmpToggleButtonLookAndFeel::getInstance());
    toggle.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    toggle.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    addAndMakeVisible (toggle);
    registerHover (toggle, false);
    // Must run after any onClick is set, because the fade wraps the existing handler; a handler
    // assigned later would replace the fade.
    addClickColourFade (toggle);
}

void AmpView::addClickColourFade (juce::TextButton& toggle)
{
    // By the time onClick runs the toggle shows its new state (after a click, its attachment
    // has also written the parameter), so the text fades towards it. JUCE also sends a click
    // when the attachment sets the toggle from its parameter: automation and channel
    // switches fade the same way.
    toggle.onClick = [weakToggle = juce::Component::SafePointer<juce::TextButton> (&toggle), previous = toggle.onClick] {
        if (auto* button = weakToggle.getComponent())
        {
            const auto forceWhite = (bool) button->getProperties()[ComponentProperties::forceWhiteOffText];
            // The off colour depends on the current hover, so a hovered toggle fades to or from
            // its hovered off shade.
            const auto off = AdvancedAmpToggleButtonLookAndFeel::offTextColour (forceWhite, getHoverAmount (*button, button->isMouseOver (true)));
            if (button->getToggleState())
                startColourFade (*button, off, juce::Colours::white, toggleFadeMs);
            else
                startColourFade (*button, juce::Colours::white, off, toggleFadeMs);
        }

        if (previous)
            previous();
    };
}

void AmpView::bindChannel (bool is7170)
{
    const auto& channel = parametersFor (is7170);
    auto& state = processor.valueTreeState;

    // References to the member attachments, so the loops below reset and rebuild each one in
    // place.
    const struct
    {
        std::unique_ptr<ButtonAttachment>& attachment;
        const char* id;
        juce::TextButton& toggle;
    } toggleBindings[] = {
        { brightAttachment, channel.bright, brightToggle },
        { hpfAttachment, channel.hpf, hpfToggle },
        { tightAttachment, channel.tight, tightToggle },
        { sagAttachment, channel.sag, sagToggle },
        { powerAmpAttachment, channel.powerAmp, powerAmpToggle },
    };

    // JUCE's attachments end no gesture when they go: a knob held now ends its old parameter's
    // gesture here and opens one on its new parameter, which its release then closes.
    for (size_t i = 0; i < knobs.size(); ++i)
        if (knobHeld[i] && knobParameters[i] != nullptr)
            knobParameters[i]->endChangeGesture();

    // No control may be bound to two parameters at once.
    for (auto& attachment : knobAttachments)
        attachment.reset();
    for (auto& binding : toggleBindings)
        binding.attachment.reset();

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // A missing id leaves the knob unbound with a null parameter, which both gesture loops
        // skip.
        knobParameters[i] = state.getParameter (channel.knobs[i]);
        if (knobParameters[i] == nullptr)
            continue;

        knobAttachments[i] = std::make_unique<SliderAttachment> (state, channel.knobs[i], knobs[i]);
        if (knobHeld[i])
            knobParameters[i]->beginChangeGesture();
    }

    // A toggle whose id the state lacks stays unbound.
    for (auto& binding : toggleBindings)
        if (state.getParameter (binding.id) != nullptr)
            binding.attachment = std::make_unique<ButtonAttachment> (state, binding.id, binding.toggle);

    knobs[0].setTooltip (channel.firstKnobTooltip);
    knobs[1].setTooltip (channel.secondKnobTooltip);
}

void AmpView::updatePowerAmpText()
{
    const auto* valve = processor.valueTreeState.getRawParameterValue (parametersFor (is7170Shown()).powerAmp);
    // Above 0.5 the valve reads 6L6; a missing parameter reads EL84. The view is then laid out
    // again.
    powerAmpToggle.setButtonText (valve != nullptr && valve->load() > 0.5f ? "6L6" : "EL84");
    resized();
}

void AmpView::toggleAdvanced()
{
    // The card's visibility is the open state; the button's toggle state and text follow it,
    // showing "-" while open.
    const auto wasOpen = advancedCard->isVisible();
    advancedButton.setToggleState (! wasOpen, juce::dontSendNotification);
    advancedButton.setButtonText (wasOpen ? "+" : "-");

    advancedCard->setVisible (! wasOpen);
    for (auto* toggle : toggles())
        toggle->setVisible (! wasOpen);

    resized();
    repaint();
}

bool AmpView::is7170Shown() const noexcept
{
    // Above 0.5 means the 7170 channel; a null value means the other channel.
    return channelValue != nullptr && channelValue->load() > 0.5f;
}

bool AmpView::isAmpBypassed() const noexcept
{
    return ampBypassValue != nullptr && ampBypassValue->load() > 0.5f;
}

juce::Rectangle<float> AmpView::lampArea() const noexcept
{
    return is7170Shown() ? lamp7170Area : gleanLampArea;
}

std::array<juce::TextButton*, 6> AmpView::toggles() noexcept
{
    // Left to right on the card.
    return { &hpfToggle, &tightToggle, &brightToggle, &sagToggle, &powerAmpToggle, &safeToggle };
}

void AmpView::flipInOneGesture (const char* parameterId)
{
    toggleParameterInOneGesture (processor.valueTreeState.getParameter (parameterId));
}

void AmpView::resized()
{
    const auto is7170 = is7170Shown();
    // The look-and-feel is set only when it differs, so repeated layouts do not reassign it.
    auto* knobLnf = is7170 ? knob7170Lnf.get() : gleanKnobLnf.get();
    const auto* grid = is7170 ? knob7170Grid : gleanKnobGrid;
    const auto top = is7170 ? knob7170Top : gleanKnobTop;

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        if (&knobs[i].getLookAndFeel() != knobLnf)
            knobs[i].setLookAndFeel (knobLnf);
        // grid[i] * 16 is truncated to int, so 8.5 gives 136 and 22.5 gives 360.
        knobs[i].setBounds ((int) (grid[i] * gridUnit), top, knobSize, knobSize);
    }

    advancedButton.setBounds (advancedButtonArea);
    channelButton.setBounds (channelButtonArea);

    // The valve toggle keeps the width of its longer text, so "6L6" and "EL84" sit alike.
    std::array<int, 6> widths {};
    // Starting from 2 * 16 - 8 = 24 and adding each width plus 8 leaves room for both end paddings
    // and five gaps: six toggles total 72 pixels plus the sum of their widths.
    auto cardWidth = 2 * cardPadding - toggleGap;
    const auto buttons = toggles();
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        widths[i] = toggleWidthFor (buttons[i] == &powerAmpToggle ? juce::String ("EL84") : buttons[i]->getButtonText());
        cardWidth += widths[i] + toggleGap;
    }
    // The card shares the advanced button's top at y 516.
    advancedCard->setBounds (cardLeft, advancedButton.getY(), cardWidth, cardHeight);

    const auto open = advancedCard->isVisible();
    auto x = advancedCard->getX() + cardPadding;
    // (40 - 24) / 2 = 8 centres the 24-pixel toggles vertically in the 40-pixel card.
    const auto toggleTop = advancedCard->getY() + (cardHeight - toggleHeight) / 2;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // Visibility is set here as well, so a layout alone keeps the toggles in step with the
        // card.
        buttons[i]->setVisible (open);
        if (! open)
            continue;

        buttons[i]->setBounds (x, toggleTop, widths[i], toggleHeight);
        // Brought in front of the card, which is added after the toggles and would otherwise cover
        // them.
        buttons[i]->toFront (false);
        x += widths[i] + toggleGap;
    }
}

void AmpView::paint (juce::Graphics& g)
{
    const auto is7170 = is7170Shown();
    const auto& picture = backgrounds[is7170 ? 1 : 0];
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    if (picture.isValid())
    {
        g.drawImage (picture, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    else
    {
        // A flat grey stands in when the channel's picture failed to load.
        g.fillAll (juce::Colour (0xff555555));
    }

    // Without a bypass parameter no lamp is drawn, and mouseDown ignores presses as well.
    if (ampBypassValue == nullptr)
        return;

    // The 7170 channel always shows a lamp picture, the power one while bypassed; the other
    // channel shows its lamp only when not bypassed.
    const auto& lamp = is7170 ? (isAmpBypassed() ? lamp7170PowerImage : lamp7170AllImage)
                              : (isAmpBypassed() ? juce::Image() : gleanLampImage);
    if (lamp.isValid())
        g.drawImage (lamp, lampArea(), juce::RectanglePlacement::stretchToFit);
}

void AmpView::paintOverChildren (juce::Graphics& g)
{
    // The button shows the channel it switches to.
    const auto& icon = is7170Shown() ? gleanIcon : icon7170;
    if (icon.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (icon, channelButton.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    // The hover fade adds up to 15 percent white over the icon.
    const auto hover = getHoverAmount (channelButton, channelButton.isMouseOver (true));
    if (hover > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.15f * hover));
        g.fillRoundedRectangle (channelButton.getBounds().toFloat(), 12.0f);
    }
}

void AmpView::mouseDown (const juce::MouseEvent& e)
{
    // Only left-button presses flip the bypass.
    if (! e.mods.isLeftButtonDown() || ampBypassValue == nullptr)
        return;

    // The position is converted to this view's coordinates before testing it against the fixed
    // lamp rectangle.
    if (! lampArea().contains (e.getEventRelativeTo (this).position))
        return;

    flipInOneGesture (ids::tabBypassAmp);
    // Repaints at once so the lamp follows the new bypass value.
    repaint();
}
