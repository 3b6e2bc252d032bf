/*
 * Draws the cab EQ strip: eleven sliders bound to parameters, laid out from the bars table, with
 * captions beneath and a fader cap that paint places at each slider's value. Each of the two
 * sections keeps a switch state and a fade. setEqEnabled and setUnmudEnabled set the state,
 * animate moves the fade toward it on each tick after the first, and paint cross-fades grey and
 * coloured caps by that fade.
 */
#include "editor/views/cab/EqCard.h"

#include "editor/views/ParameterAttachments.h"
#include "editor/views/ParameterGesture.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "ui/EmbeddedImages.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/NoDrawLookAndFeel.h"
#include "ui/lookandfeel/UiClock.h"

namespace
{
struct Bar
{
    const char* parameterId;
    const char* caption;
    const char* tooltipUtf8;
    const char* thumbImage;
    float column; // the bar's centre x is 16 px per column
};

// Indexed by bar: the order fixes each slider's parameter and position, and bars 0 to 9 must be
// the EQ section with the last one the UNMUD bar, as sectionOf maps them.
const Bar bars[CabView::EqCard::numBars]{
    { ParameterIds::cabEqHPF, "HPF", "High-pass cutoff (post-cab)", "CAB_SLIDER_GREEN_png", 6.0f },
    { ParameterIds::eq60, "60 Hz", "60 Hz bell", "CAB_SLIDER_WHITE_png", 11.0f },
    { ParameterIds::eq125, "125 Hz", "125 Hz bell", "CAB_SLIDER_WHITE_png", 16.0f },
    { ParameterIds::eq250, "250 Hz", "250 Hz bell", "CAB_SLIDER_WHITE_png", 20.5f },
    { ParameterIds::eq500, "500 Hz", "500 Hz bell", "CAB_SLIDER_WHITE_png", 25.0f },
    { ParameterIds::eq1k, "1 kHz", "1 kHz bell", "CAB_SLIDER_WHITE_png", 30.0f },
    { ParameterIds::eq2k, "2 kHz", "2 kHz bell", "CAB_SLIDER_WHITE_png", 35.0f },
    { ParameterIds::eq4k, "4 kHz", "4 kHz bell", "CAB_SLIDER_WHITE_png", 39.5f },
    { ParameterIds::eq8k, "8 kHz", "8 kHz bell", "CAB_SLIDER_WHITE_png", 44.0f },
    { ParameterIds::cabEqLPF, "LPF", "Low-pass cutoff (post-cab)", "CAB_SLIDER_GREEN_png", 49.0f },
    { ParameterIds::unmudThresh, "UNMUD", "UNMUD threshold (0\xe2\x80\xa6-24 dB)", "CAB_SLIDER_PINK_png", 54.0f },
};

// Column times 16, rounded: column 20.5 puts the centre at x 328, and column 6 puts it at x 96.
int barCentreX (int bar)
{
    return juce::roundToInt (bars[bar].column * 16.0f);
}

// Card coordinates: a bar's slider spans y 24 ... 248 and its thumb's centre runs from 224 at
// the minimum up to 48 at the maximum.
constexpr int sliderTop = 24, sliderWidth = 48, sliderHeight = 224;
constexpr int captionTop = 228, captionWidth = 112, captionHeight = 16;
constexpr float thumbSize = 96.0f, thumbLowestCentre = 224.0f, thumbTravel = 176.0f;

// A full fade from 0 to 1 needs 150 ms of ticks, and one tick moves it by at most 100/150, two
// thirds of the way.
constexpr int fullFadeMs = 150, longestFadeStepMs = 100;
const juce::Colour captionColour (0xFFE6E7E8);

/** The caps, decoded on first paint and kept for the program's life. */
struct ThumbImages
{
    std::array<juce::Image, CabView::EqCard::numBars> lit;
    juce::Image off;
};

// Built on the first call, which paint makes. Lit images follow the bars table index for index,
// and an image that fails to decode stays invalid, which paint checks.
const ThumbImages& thumbImages()
{
    static const ThumbImages images = [] {
        ThumbImages loaded;
        for (size_t i = 0; i < loaded.lit.size(); ++i)
            loaded.lit[i] = loadEmbeddedImage (bars[i].thumbImage);
        loaded.off = loadEmbeddedImage ("CAB_SLIDER_OFF_png");
        return loaded;
    }();
    return images;
}
} // namespace

CabView::EqCard::EqCard (GaldrenAudioProcessor& p)
    : processor (p)
{
    auto& state = processor.valueTreeState;

    for (int i = 0; i < numBars; ++i)
    {
        const auto& bar = bars[i];
        auto& slider = sliders[(size_t) i];
        auto& label = labels[(size_t) i];
        auto* parameter = state.getParameter (bar.parameterId);

        slider.setSliderStyle (juce::Slider::LinearBarVertical);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setSliderSnapsToMousePosition (false);
        slider.setLookAndFeel (&NoDrawLookAndFeel::getInstance());
        // JUCE outlines a bar slider that has no text box, whatever its look.
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        slider.setTooltip (juce::String (juce::CharPointer_UTF8 (bar.tooltipUtf8)));
        addAndMakeVisible (slider);
        // A reset on a bar of a switched-off section also switches that section on.
        slider.onReset = [this, i] { switchOn (sectionOf (i)); };

        label.setText (bar.caption, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setFont (getMontserratMediumFont (18.0f));
        addAndMakeVisible (label);

        // The attachment is made before onValueChange is set, so any value it writes while being
        // built does not mark the EQ dirty.
        attachments[(size_t) i] = makeSliderAttachment (state, bar.parameterId, slider);

        slider.onValueChange = [this] {
            processor.markEqDirty();
            repaint();
        };
        // The handler already on the slider at this point is captured and run first, so wrapping
        // it keeps whatever was put there.
        slider.onDragStart = [this, i, previous = slider.onDragStart] {
            if (previous != nullptr)
                previous();
            switchOn (sectionOf (i));
        };

        auto valueText = [parameter]() -> juce::String { return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String(); };
        flashes[(size_t) i] = std::make_unique<SliderValueFlash> (slider, label, std::move (valueText), bar.caption, 1.5, 0.15);
    }
}

CabView::EqCard::~EqCard()
{
    for (auto& slider : sliders)
        slider.setLookAndFeel (nullptr);
}

void CabView::EqCard::setEqEnabled (bool on)
{
    setSectionEnabled (eqSection, on);
}

void CabView::EqCard::setUnmudEnabled (bool on)
{
    setSectionEnabled (unmudSection, on);
}

void CabView::EqCard::setSectionEnabled (Section& section, bool on)
{
    const auto previous = section.on;
    section.on = on;

    // Before the clock runs there is nothing to fade with: the look jumps.
    if (! clockStarted)
        section.fade = on ? 1.0f : 0.0f;
    else if (on == previous)
        return;

    // Once the clock runs, a change always leaves the captions visible so a fade-out can be seen,
    // and animate hides them later. Before that, switching a section off hides its captions at
    // once when hiding is on.
    updateCaptions (section, clockStarted || on || ! captionsHideWhenOff());
}

void CabView::EqCard::updateCaptions (const Section& section, bool visible)
{
    // Alpha example: fade 0 gives 0.3, fade 0.5 gives 0.65 and fade 1 gives 1. The colour is set
    // on every call, replacing the white from the constructor.
    for (int i = section.firstBar; i <= section.lastBar; ++i)
    {
        auto& label = labels[(size_t) i];
        label.setVisible (visible);
        label.setColour (juce::Label::textColourId, captionColour);
        label.setAlpha (0.3f + 0.7f * section.fade);
    }
}

void CabView::EqCard::animate (juce::uint32 nowMs)
{
    for (auto& flash : flashes)
        flash->step (nowMs);

    const auto previousMs = lastTickMs;
    lastTickMs = nowMs;
    if (! std::exchange (clockStarted, true))
        return;

    // A late tick counts as at most 100 ms, so a stalled editor does not skip the fade.
    const auto elapsed = juce::jlimit (0, longestFadeStepMs, UiClock::elapsedMs (previousMs, nowMs));
    // Example: a 16 ms tick gives a step of about 0.107, so a fade runs in about ten ticks, while
    // a 300 ms stall gives a step of 0.667.
    const auto step = (float) elapsed / (float) fullFadeMs;
    const auto hideWhenOff = captionsHideWhenOff();
    auto moved = false;

    for (auto* section : { &eqSection, &unmudSection })
    {
        const auto target = section->on ? 1.0f : 0.0f;
        const auto before = section->fade;
        // Clamping at the target makes a step larger than the gap land exactly on 0 or 1.
        section->fade = before < target ? juce::jmin (target, before + step) : juce::jmax (target, before - step);
        moved = moved || std::abs (section->fade - before) > 0.0001f;
        // With hiding on, the captions of an off section stay shown while the fade is above 0.001.
        updateCaptions (*section, ! hideWhenOff || section->on || section->fade > 0.001f);
    }

    if (moved)
        repaint();
}

void CabView::EqCard::switchOn (const Section& section)
{
    // For the EQ section the switch is the bypass, so on means writing false: a bypassed EQ gets
    // 0.0f. Nothing is written when the parameter already holds that value or is not boolean.
    auto* parameter = dynamic_cast<juce::AudioParameterBool*> (processor.valueTreeState.getParameter (section.switchId));
    if (parameter != nullptr && parameter->get() != section.switchValueWhenOn)
        setParameterInOneGesture (*parameter, section.switchValueWhenOn ? 1.0f : 0.0f);
}

bool CabView::EqCard::captionsHideWhenOff() const noexcept
{
    return processor.hideCabEqText.load();
}

void CabView::EqCard::resized()
{
    for (int i = 0; i < numBars; ++i)
    {
        const auto x = barCentreX (i);
        sliders[(size_t) i].setBounds (x - sliderWidth / 2, sliderTop, sliderWidth, sliderHeight);
        labels[(size_t) i].setBounds (x - captionWidth / 2, captionTop, captionWidth, captionHeight);
    }
}

void CabView::EqCard::paint (juce::Graphics& g)
{
    const auto& images = thumbImages();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    for (int i = 0; i < numBars; ++i)
    {
        const auto& thumb = images.lit[(size_t) i];
        // A bar whose coloured cap failed to decode draws nothing, not even the grey cap.
        if (! thumb.isValid())
            continue;

        auto& slider = sliders[(size_t) i];
        // The cap centre is 224 - 176p, from 224 down to 48. For example, p 0.5 gives a centre of
        // 136, so the 96 px cap's top is at 88.
        const auto p = juce::jlimit (0.0, 1.0, slider.valueToProportionOfLength (slider.getValue()));
        const juce::Rectangle<float> area ((float) slider.getX() + (float) slider.getWidth() / 2.0f - thumbSize / 2.0f,
                                           thumbLowestCentre - thumbTravel * (float) p - thumbSize / 2.0f,
                                           thumbSize,
                                           thumbSize);

        const auto m = juce::jlimit (0.0f, 1.0f, sectionOf (i).fade);
        // The grey cap fades out while the coloured one fades in over the same area: fade 0.25
        // draws grey at 0.75, then coloured at 0.25 on top.
        if (1.0f - m > 0.0f && images.off.isValid())
        {
            g.setOpacity (1.0f - m);
            g.drawImage (images.off, area, juce::RectanglePlacement::stretchToFit);
        }
        if (m > 0.0f)
        {
            g.setOpacity (m);
            g.drawImage (thumb, area, juce::RectanglePlacement::stretchToFit);
        }
        g.setOpacity (1.0f);
    }
}
