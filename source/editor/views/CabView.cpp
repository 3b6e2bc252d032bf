/*
 * Builds the cabs tab. The constructor creates the owned look-and-feels, the two selectors, the
 * buttons, knobs and sliders, and binds each control to its parameter through attachments that may
 * be empty. It also keeps raw pointers to the cab switches and the UNMUD switch. The blend follows
 * the cab switches in two ways: updateBlendForCabSwitches writes the parameter and keeps the
 * user's blend in savedBlend while a cab is off, and updateCabEnableAndBlend only changes what the
 * slider shows. The EQ lamp is a click toggle that writes the inverse of the bypass parameter in
 * one gesture and then resyncs itself and the EQ card from the parameter. RANDO draws indices
 * through the static pickers, which depend only on their inputs and the generator, and applies
 * them through the selectors.
 */
#include "editor/views/CabView.h"

#include "editor/views/CabSelector.h"
#include "editor/views/EmbeddedBytes.h"
#include "editor/views/ParameterAttachments.h"
#include "editor/views/ParameterGesture.h"
#include "editor/views/cab/CabViewLNF.h"
#include "editor/views/cab/EqCard.h"
#include "editor/views/cab/UserIrNotice.h"
#include "editor/views/cab/XYSliderLookAndFeel.h"
#include "processor/FactoryIRs.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "ui/EmbeddedImages.h"
#include "ui/lookandfeel/ComponentProperties.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/NoDrawLookAndFeel.h"
#include "ui/lookandfeel/RandoButtonLookAndFeel.h"

namespace
{
namespace ids = ParameterIds;

/** One of the four knobs: its parameter, caption, drag lengths, and how its value flashes. */
struct KnobSetup
{
    const char* parameterId;
    const char* caption;
    // The knob's two drag sensitivities: dragPixels as the first and dragPixels * shiftDragFactor
    // as the second.
    int dragPixels;
    // Digits after the point in the flashed value. A delay of 0.5 with 3 decimals and unit "ms"
    // shows "0.500ms".
    int decimals;
    const char* unit;
    // The knob's box in view pixels; resized centres the caption right under it.
    juce::Rectangle<int> bounds;
};

// The delay knobs move slower: their 2 ms span in steps of 0.001 wants fine control.
const KnobSetup knobSetups[]{
    { ids::cab1Vol, "VOL", 500, 1, "dB", { 104, 448, 64, 64 } },
    { ids::cab1Delay, "DELAY", 2200, 3, "ms", { 296, 448, 64, 64 } },
    { ids::cab2Vol, "VOL", 500, 1, "dB", { 616, 448, 64, 64 } },
    { ids::cab2Delay, "DELAY", 2200, 3, "ms", { 808, 448, 64, 64 } },
};
// Multiplier for the second drag sensitivity: 500 becomes 4000 for the VOL knobs, 2200 becomes
// 17600 for DELAY, and 425 becomes 3400 for the two sliders.
constexpr int shiftDragFactor = 8;
constexpr int sliderDragPixels = 425;

// Fixed layout rectangles in view pixels; resized applies them as they are, with no scaling.
const juce::Rectangle<int> eqCardArea{ 16, 16, 960, 272 };
const juce::Rectangle<int> eqToggleArea{ 345, 287, 112, 96 };
const juce::Rectangle<int> unmudToggleArea{ 544, 287, 112, 96 };
const juce::Rectangle<int> selector1Area{ 48, 392, 384, 40 };
const juce::Rectangle<int> randoArea{ 448, 392, 96, 40 };
const juce::Rectangle<int> selector2Area{ 560, 392, 384, 40 };
const juce::Rectangle<int> onButton1Area{ 184, 456, 40, 40 };
const juce::Rectangle<int> phaseButton1Area{ 240, 456, 40, 40 };
const juce::Rectangle<int> onButton2Area{ 696, 456, 40, 40 };
const juce::Rectangle<int> phaseButton2Area{ 752, 456, 40, 40 };
const juce::Rectangle<int> blendSliderArea{ 400, 464, 192, 22 };
const juce::Rectangle<int> roomSliderArea{ 400, 512, 192, 22 };
// A knob caption is 96 wide and centred on its knob. The first knob's centre is 104 + 32 = 136, so
// its caption spans x 88 to 184 at y 512.
constexpr int sliderLabelHeight = 24, knobLabelWidth = 96, knobLabelHeight = 16;
// The UNMUD repaint grows the toggle's 112 x 96 area by 24 on each side, to 160 x 144 from (320,
// 263)... wait
constexpr int unmudLampMargin = 24;
// The UNMUD activity must move by more than this, measured against the level at the last repaint,
// before its area is repainted.
constexpr float unmudRepaintThreshold = 0.01f;

/** The lamps, decoded on first paint and kept for the program's life. */
const juce::Image& eqLampImage()
{
    // A function-local static is built once, and C++ makes that first initialisation thread-safe.
    // If the resource does not decode, the image is invalid and paintOverChildren draws no lamp.
    static const juce::Image image = loadEmbeddedImage ("CAB_EQLED_ON_png");
    return image;
}

const juce::Image& unmudLampImage()
{
    static const juce::Image image = loadEmbeddedImage ("CAB_BRUNTLED_ON_png");
    return image;
}

void setUpCaption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (getMontserratMediumFont (18.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
}

std::mt19937& threadGenerator()
{
    // Each thread gets its own generator, seeded once from std::random_device on that thread's
    // first call. Callers on different threads therefore never share generator state.
    thread_local std::mt19937 generator{ std::random_device{}() };
    return generator;
}
} // namespace

CabView::CabView (GaldrenAudioProcessor& p, juce::LookAndFeel& knobLnf)
    : TabView (embeddedBytes ("CAB_BG_png"), embeddedByteCount ("CAB_BG_png")),
      processor (p),
      knobLookAndFeel (knobLnf),
      onButton1 (p.valueTreeState, ids::cab1On),
      onButton2 (p.valueTreeState, ids::cab2On),
      phaseButton1 (p.valueTreeState, ids::cab1PhaseFlip),
      phaseButton2 (p.valueTreeState, ids::cab2PhaseFlip)
{
    // The order below matters: the look-and-feels exist before the controls that use them, and the
    // controls are set up before their attachments bind them.
    auto& state = processor.valueTreeState;

    // Each pointer is null when the id is unknown, and isOn treats null as off.
    cab1OnValue = state.getRawParameterValue (ids::cab1On);
    cab2OnValue = state.getRawParameterValue (ids::cab2On);
    unmudOnValue = state.getRawParameterValue (ids::unmudOn);

    cabViewLnf = std::make_unique<CabViewLNF>();
    // The view's own look-and-feel is owned by cabViewLnf. The destructor resets it to nullptr
    // before the unique_ptr member is destroyed.
    setLookAndFeel (cabViewLnf.get());
    setOpaque (false);
    // This must exist before setUpSliders, which hands its pointer to both sliders.
    xySliderLnf = std::make_unique<XYSliderLookAndFeel>();

    cabSelector1 = std::make_unique<CabSelector> (processor, ids::cab1Index, "CAB 1");
    cabSelector2 = std::make_unique<CabSelector> (processor, ids::cab2Index, "CAB 2");
    // The user bank is shared: a load or a return to factory through one selector changes
    // what the other shows.
    cabSelector1->onOtherCabChanged = [this] { cabSelector2->refreshFromProcessor(); };
    // The lambdas capture this, and both selectors are owned by the view, so neither callback can
    // outlive what it calls.
    cabSelector2->onOtherCabChanged = [this] { cabSelector1->refreshFromProcessor(); };
    for (juce::Component* c : std::initializer_list<juce::Component*>{ cabSelector1.get(), cabSelector2.get(), &onButton1, &onButton2, &phaseButton1, &phaseButton2 })
        addAndMakeVisible (c);

    // An attachment is empty when the tree has no such id; the button then still toggles but
    // writes nothing.
    onAttachment1 = makeButtonAttachment (state, ids::cab1On, onButton1);
    onAttachment2 = makeButtonAttachment (state, ids::cab2On, onButton2);

    setUpKnobs();
    setUpSliders();

    // Slot i pairs knobs[i] with knobSetups[i]. Both hold four entries, in the order VOL 1, DELAY
    // 1, VOL 2, DELAY 2.
    for (size_t i = 0; i < knobs.size(); ++i)
        knobAttachments[i] = makeSliderAttachment (state, knobSetups[i].parameterId, knobs[i]);
    blendAttachment = makeSliderAttachment (state, ids::cabBlend, blendSlider);
    roomAttachment = makeSliderAttachment (state, ids::shortRoomMix, roomSlider);
    phaseAttachment1 = makeButtonAttachment (state, ids::cab1PhaseFlip, phaseButton1);
    phaseAttachment2 = makeButtonAttachment (state, ids::cab2PhaseFlip, phaseButton2);

    // Seeds savedBlend from the stored blend; it stays 0.5 when the id is unknown.
    if (const auto* blend = state.getRawParameterValue (ids::cabBlend))
        savedBlend = blend->load();
    // Sets the slider's shown value and its enabled state from the switches as they are at
    // construction.
    updateCabEnableAndBlend();

    eqCard = std::make_unique<EqCard> (processor);
    addAndMakeVisible (*eqCard);

    addAndMakeVisible (eqToggle);
    eqToggle.setClickingTogglesState (true);
    eqToggle.setButtonText ({});
    eqToggle.setLookAndFeel (&NoDrawLookAndFeel::getInstance());
    // The cast gives null when the id is unknown or the parameter is not boolean. isEqActive then
    // stays false and clicks write nothing.
    eqBypassParameter = dynamic_cast<juce::AudioParameterBool*> (state.getParameter (ids::cabEqBypass));
    syncEqToggle();

    addAndMakeVisible (unmudToggle);
    unmudToggle.setClickingTogglesState (true);
    unmudToggle.setButtonText ({});
    unmudToggle.setLookAndFeel (&NoDrawLookAndFeel::getInstance());
    unmudAttachment = makeButtonAttachment (state, ids::unmudOn, unmudToggle);

    addAndMakeVisible (randoButton);
    randoButton.setClickingTogglesState (false);
    randoButton.setLookAndFeel (&RandoButtonLookAndFeel::getInstance());
    registerHover (randoButton, false);
    randoButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    randoButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    randoButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    // RANDO is a plain push button, with no toggle state, so each click triggers exactly one
    // randomisation.
    randoButton.onClick = [this] { randomiseCabs(); };

    eqToggle.onClick = [this] { onEqToggleClicked(); };
    syncEqToggle();
    repaint (eqToggle.getBounds());
    // Gives the EQ card its starting EQ and UNMUD states; nothing else pushes them until the
    // editor calls refreshEqCard.
    refreshEqCard();
}

CabView::~CabView()
{
    // Members are destroyed after this body runs, so every control that points at an owned
    // look-and-feel drops that pointer here first, the view itself included.
    for (auto& knob : knobs)
        knob.setLookAndFeel (nullptr);
    for (juce::Component* c : std::initializer_list<juce::Component*>{ &blendSlider, &roomSlider, &eqToggle, &unmudToggle, &randoButton, this })
        c->setLookAndFeel (nullptr);
}

void CabView::setUpKnobs()
{
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& knob = knobs[i];
        knob.setLookAndFeel (&knobLookAndFeel);
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        addAndMakeVisible (knob);
        registerHover (knob, false);

        setUpCaption (knobLabels[i], knobSetups[i].caption);
        addAndMakeVisible (knobLabels[i]);
        // Sets the drag sensitivities: for example, VOL gets 500 and 4000.
        knob.setDragSensitivities (knobSetups[i].dragPixels, knobSetups[i].dragPixels * shiftDragFactor);
    }

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& setup = knobSetups[i];
        const auto* rawValue = processor.valueTreeState.getRawParameterValue (setup.parameterId);
        // The lambda copies rawValue and the whole setup struct, so it stays valid after the loop
        // ends. It reads the atomic each time it is called and returns an empty string when the id
        // is unknown.
        auto valueText = [rawValue, setup]() -> juce::String {
            return rawValue != nullptr ? juce::String (rawValue->load(), setup.decimals) + setup.unit : juce::String();
        };
        knobFlashes[i] = std::make_unique<SliderValueFlash> (knobs[i], knobLabels[i], std::move (valueText), setup.caption, 1.5, 0.15);
    }

    // The knob keeps its hover glow while dragged, even when the pointer leaves it.
    for (auto& knob : knobs)
    {
        // Chains onto any handler already set, calling it first, and keeps a reference to the
        // knob. That reference stays valid because the knob is an element of a member std::array,
        // whose address never moves.
        knob.onDragStart = [&knob, previous = knob.onDragStart] {
            if (previous != nullptr)
                previous();
            setHoverForced (knob, true);
        };
        knob.onDragEnd = [&knob, previous = knob.onDragEnd] {
            if (previous != nullptr)
                previous();
            // After a drag the forced hover stays only if the pointer is still over the knob or
            // one of its children.
            setHoverForced (knob, knob.isMouseOver (true));
        };
    }
}

void CabView::setUpSliders()
{
    for (auto* slider : { &blendSlider, &roomSlider })
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // A click on the track does not jump the value; only dragging moves it.
        slider->setSliderSnapsToMousePosition (false);
        slider->setLookAndFeel (xySliderLnf.get());
        addAndMakeVisible (*slider);
        slider->setDragSensitivities (sliderDragPixels, sliderDragPixels * shiftDragFactor);
    }
    blendSlider.getProperties().set (ComponentProperties::hideProgressFill, true);

    setUpCaption (roomLabel, "ROOM");
    addAndMakeVisible (roomLabel);
    // Clamps to 0...1 before scaling, so 0.374 shows "37%" and any value above 1 shows "100%".
    auto roomText = [this] { return juce::String (juce::roundToInt (juce::jlimit (0.0, 1.0, roomSlider.getValue()) * 100.0)) + "%"; };
    roomFlash = std::make_unique<SliderValueFlash> (roomSlider, roomLabel, std::move (roomText), "ROOM", 1.5, 0.15);

    // The caption starts empty; updateBlendLabel fills it from the slider's value.
    setUpCaption (blendLabel, {});
    addAndMakeVisible (blendLabel);
    // The readout follows every notified change. updateCabEnableAndBlend sets the value silently,
    // so it calls updateBlendLabel itself.
    blendSlider.onValueChange = [this] { updateBlendLabel(); };
    updateBlendLabel();
}

//==============================================================================
bool CabView::isEqActive() const noexcept
{
    // The EQ counts as active only when the parameter exists and is not bypassed.
    return eqBypassParameter != nullptr && ! eqBypassParameter->get();
}

void CabView::onEqToggleClicked()
{
    // The click has already flipped the toggle, so "on" writes bypass 0 and "off" writes bypass 1.
    if (eqBypassParameter != nullptr)
        setParameterInOneGesture (*eqBypassParameter, eqToggle.getToggleState() ? 0.0f : 1.0f);

    // Reads the state back from the parameter. Without a parameter, this puts the toggle back to
    // off.
    syncEqToggle();
    refreshEqCard();
    repaint (eqToggle.getBounds());
    eqCard->repaint();
}

void CabView::syncEqToggle()
{
    const auto active = isEqActive();
    // Sets the toggle silently, so onClick is not re-entered.
    if (eqToggle.getToggleState() != active)
        eqToggle.setToggleState (active, juce::dontSendNotification);
}

void CabView::refreshEqCard()
{
    eqCard->setEqEnabled (isEqActive());
    eqCard->setUnmudEnabled (isOn (unmudOnValue));
    eqCard->repaint();
}

//==============================================================================
void CabView::updateBlendForCabSwitches()
{
    // With no blend parameter the method returns early, so bothCabsWereOn is not updated either.
    auto* blend = processor.valueTreeState.getParameter (ids::cabBlend);
    if (blend == nullptr)
        return;

    const auto on1 = isOn (cab1OnValue), on2 = isOn (cab2OnValue), both = on1 && on2;

    // Worked case: both cabs are on with a blend of 0.3 and cab 2 is switched off. savedBlend
    // becomes 0.3 and the blend is set to 0, all cab 1. When cab 2 is switched back on, 0.3 is
    // written back. If both cabs go off in one step, the blend is kept but left unchanged.
    if (bothCabsWereOn && ! both)
    {
        // getValue is the normalised value, the same scale that setValueNotifyingHost takes when
        // the blend is restored.
        savedBlend = blend->getValue();
        if (on1 != on2)
            blend->setValueNotifyingHost (on1 ? 0.0f : 1.0f);
    }
    else if (! bothCabsWereOn && both)
    {
        blend->setValueNotifyingHost (savedBlend);
    }

    // A change is detected only against the previous call, so a switch change with no call in
    // between goes unseen.
    bothCabsWereOn = both;
}

void CabView::updateCabEnableAndBlend()
{
    const auto on1 = isOn (cab1OnValue), on2 = isOn (cab2OnValue);
    const auto* blend = processor.valueTreeState.getRawParameterValue (ids::cabBlend);

    // Falls back to 0.5 when the id is unknown. The switches then override this value for display
    // only, and the parameter keeps its own value.
    auto shown = blend != nullptr ? blend->load() : 0.5f;
    if (! on1 && ! on2)
        shown = 0.5f;
    else if (! on2)
        shown = 0.0f;
    else if (! on1)
        shown = 1.0f;

    blendSlider.setValue (shown, juce::dontSendNotification);
    updateBlendLabel();
    blendSlider.setEnabled (on1 && on2);
}

void CabView::updateBlendLabel()
{
    blendLabel.setText (blendReadout ((float) blendSlider.getValue()), juce::dontSendNotification);
}

juce::String CabView::blendReadout (float blend)
{
    // The ends are compared exactly, so only a blend of exactly 0 or 1 shows "100%".
    if (blend == 0.0f)
        return "100% CAB 1";
    if (blend == 1.0f)
        return "100% CAB 2";

    // Single precision on purpose: 1 - 0.3f gives 70 % here, where double precision gives 69.
    const auto cab1Share = (int) ((1.0f - blend) * 100.0f);
    // Cab 2's share is derived from cab 1's, so the two shares always sum to 100.
    return juce::String (cab1Share) + "% / " + juce::String (100 - cab1Share) + "%";
}

//==============================================================================
std::optional<int> CabView::pickRandomIrIndex (int count, int current, std::optional<int> avoid)
{
    return pickRandomIrIndex (count, current, avoid, threadGenerator());
}

std::optional<int> CabView::pickRandomIrIndex (int count, int current, std::optional<int> avoid, std::mt19937& generator)
{
    // With a count of 0 or 1 there is no other index to move to.
    if (count <= 1)
        return std::nullopt;

    // Indices start at 1, so an avoid of 0 or below avoids nothing, as none does.
    const auto avoided = avoid.value_or (0);

    // Worked case: count 3, current 2 and avoid 1 leave {3}. With count 2, current 1 and avoid 2
    // nothing is left, and the fallback loop below gives {2}.
    std::vector<int> candidates;
    for (int i = 1; i <= count; ++i)
        if (i != current && i != avoided)
            candidates.push_back (i);

    if (candidates.empty())
        for (int i = 1; i <= count; ++i)
            if (i != current)
                candidates.push_back (i);

    if (candidates.empty())
        return std::nullopt;

    // Every remaining candidate is equally likely to be picked.
    std::uniform_int_distribution<size_t> pick (0, candidates.size() - 1);
    return candidates[pick (generator)];
}

std::pair<std::optional<int>, std::optional<int>> CabView::pickRandomCabs (RandomCabChoice cab1, RandomCabChoice cab2, std::mt19937& generator)
{
    const auto pick1 = pickRandomIrIndex (cab1.count, cab1.current, std::nullopt, generator);
    // Cab 2 avoids cab 1's new pick only when both cabs draw from the same list. When cab 1 got no
    // pick, cab 2 avoids nothing.
    const auto avoid2 = cab1.userList == cab2.userList ? pick1 : std::nullopt;
    return { pick1, pickRandomIrIndex (cab2.count, cab2.current, avoid2, generator) };
}

void CabView::randomiseCabs()
{
    const auto numUserIrs = processor.getUserIRNames().size();
    // The factory count is at least 1, so an empty factory list never yields a count of 0.
    const auto numFactoryIrs = juce::jmax (1, (int) getFactoryIRs().size());

    const auto choiceOf = [&] (const CabSelector& selector) {
        const auto user = selector.irMode == CabSelector::IrMode::user;
        return RandomCabChoice{ user, selector.getSelectedIndex(), user ? numUserIrs : numFactoryIrs };
    };

    CabSelector* selectors[]{ cabSelector1.get(), cabSelector2.get() };
    const RandomCabChoice choices[]{ choiceOf (*selectors[0]), choiceOf (*selectors[1]) };
    const auto [pick1, pick2] = pickRandomCabs (choices[0], choices[1], threadGenerator());
    const std::optional<int> picks[]{ pick1, pick2 };

    bool changed[2]{};
    for (size_t cab = 0; cab < 2; ++cab)
    {
        // A missing pick leaves that cab untouched.
        if (! picks[cab].has_value() || *picks[cab] == choices[cab].current)
            continue;

        if (choices[cab].userList)
            selectors[cab]->selectUserIr (*picks[cab]);
        else
            selectors[cab]->selectFactoryIr (*picks[cab]);
        // Flags which cabs really changed, so only those flash in the loop below.
        changed[cab] = true;
    }

    // Flashed once both are set, so the two flashes run together.
    for (size_t cab = 0; cab < 2; ++cab)
        if (changed[cab])
            selectors[cab]->startFlash();
}

void CabView::selectCab (int cab, bool useUserIr, int index, bool resetToFactoryFirst)
{
    auto& selector = getCabSelector (cab);

    if (resetToFactoryFirst)
    {
        // A reset ignores useUserIr and index entirely.
        selector.selectFactoryIr (1);
        return;
    }

    // An index below 1 becomes 1. For example, with 3 user responses, 0 selects 1 and 5 selects 3.
    index = juce::jmax (1, index);

    if (useUserIr)
    {
        const auto numUserIrs = processor.getUserIRNames().size();
        if (numUserIrs > 0)
            selector.selectUserIr (juce::jmin (numUserIrs, index));
        else
            selector.selectFactoryIr (1);
        return;
    }

    // The upper bound is at least 1, so an empty factory list still selects index 1.
    selector.selectFactoryIr (juce::jmin (juce::jmax (1, (int) getFactoryIRs().size()), index));
}

void CabView::tellUserIrFallBacks (const std::vector<PluginStateFormat::UnloadedUserIr>& fellBack)
{
    if (fellBack.empty())
        return;

    // Both selectors are refreshed because either cab may have fallen back.
    cabSelector1->refreshFromProcessor();
    cabSelector2->refreshFromProcessor();

    const auto numLoaded = processor.getUserIRPaths().size();
    std::vector<UserIrNotice::PresetCab> cabs;

    for (const auto& cab : fellBack)
        cabs.push_back ({ getCabSelector (cab.cabinet).getCaption(), cab.path, UserIrFileLoader::whyLeftOut (cab.path, numLoaded) });

    const auto notice = UserIrNotice::presetFellBack (cabs, CabSelector::getFactoryIrName (1));
    // The notice always shows on selector 1, even when only cab 2 fell back.
    cabSelector1->showNotice (notice.title, notice.message);
}

//==============================================================================
void CabView::animate (juce::uint32 nowMs, float unmudActivity)
{
    for (auto& flash : knobFlashes)
        flash->step (nowMs);
    roomFlash->step (nowMs);

    eqCard->animate (nowMs);

    // Worked case: with the activity rising 0.004 per step from 0, the gaps are 0.004 and 0.008
    // and neither triggers; the third step's 0.012 does.
    if (std::abs (unmudActivity - lastUnmudActivity) > unmudRepaintThreshold)
    {
        lastUnmudActivity = unmudActivity;
        repaint (unmudToggle.getBounds().expanded (unmudLampMargin));
    }

    // Each selector is repainted on every step while its flash runs.
    for (auto* selector : { cabSelector1.get(), cabSelector2.get() })
        if (selector->isFlashing (nowMs))
            repaint (selector->getBounds());
}

void CabView::paintOverChildren (juce::Graphics& g)
{
    const auto drawLamp = [&g] (const juce::Image& lamp, const juce::Component& toggle) {
        // An image that did not decode is skipped. A valid one is stretched over the toggle's
        // bounds, whatever its aspect ratio.
        if (lamp.isValid())
            g.drawImage (lamp, toggle.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    };

    // The toggles use a look-and-feel that draws nothing, so these lamps alone show their state,
    // drawn above the children.
    if (isEqActive())
        drawLamp (eqLampImage(), eqToggle);
    if (isOn (unmudOnValue))
        drawLamp (unmudLampImage(), unmudToggle);
}

void CabView::resized()
{
    eqCard->setBounds (eqCardArea);
    eqToggle.setBounds (eqToggleArea);
    unmudToggle.setBounds (unmudToggleArea);
    cabSelector1->setBounds (selector1Area);
    randoButton.setBounds (randoArea);
    cabSelector2->setBounds (selector2Area);
    onButton1.setBounds (onButton1Area);
    phaseButton1.setBounds (phaseButton1Area);
    onButton2.setBounds (onButton2Area);
    phaseButton2.setBounds (phaseButton2Area);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& area = knobSetups[i].bounds;
        knobs[i].setBounds (area);
        // The caption's top edge sits on the knob's bottom edge.
        knobLabels[i].setBounds (area.getCentreX() - knobLabelWidth / 2, area.getBottom(), knobLabelWidth, knobLabelHeight);
    }

    blendSlider.setBounds (blendSliderArea);
    // Each slider's caption sits right under the slider, at the same x and width. The blend
    // readout spans y 486 to 510.
    blendLabel.setBounds (blendSliderArea.getX(), blendSliderArea.getBottom(), blendSliderArea.getWidth(), sliderLabelHeight);
    roomSlider.setBounds (roomSliderArea);
    roomLabel.setBounds (roomSliderArea.getX(), roomSliderArea.getBottom(), roomSliderArea.getWidth(), sliderLabelHeight);
}
