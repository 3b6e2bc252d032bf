/*
 * Builds and drives the plug-in's main window: a header of knobs, meters, tabs and the preset bar
 * over four tab views, with the tuner and info card as overlays that open on demand. Parameter
 * listeners may run on any thread, so they only OR bits into pendingWork. A UI tick (updateView)
 * takes those bits and does the matching view updates on the message thread, then advances
 * animations and repaints only what moved. The destructor tears things down in a set order: tick
 * first, overlays next, listeners after, and look-and-feels detached before their owners die.
 */
#include "editor/GaldrenAudioProcessorEditor.h"

#include "editor/Amp7170DevPanel.h"
#include "editor/InfoCard.h"
#include "editor/MasterKnobLookAndFeel.h"
#include "editor/OverlayClickCatcher.h"
#include "editor/PresetBarLNF.h"
#include "editor/TunerSession.h"
#include "editor/UiShortcutsSetting.h"
#include "editor/views/AmpView.h"
#include "editor/views/CabView.h"
#include "editor/views/PedalsView.h"
#include "editor/views/SFXView.h"
#include "editor/views/ParameterGesture.h"
#include "presets/ModalOverlay.h"
#include "presets/PresetBar.h"
#include "presets/PresetController.h"
#include "presets/PresetImpl.h"
#include "processor/GaldrenAudioProcessor.h"
#include "ui/EmbeddedImages.h"
#include "ui/lookandfeel/ComponentProperties.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/NoDrawLookAndFeel.h"
#include "ui/lookandfeel/PresetSelectorButtonLookAndFeel.h"
#include "ui/lookandfeel/UiClock.h"

namespace
{
// The window has a fixed size. The tuner panel is centred in it, so at 992 x 720 the 608 x 400
// tuner sits at (192, 160).
constexpr int editorWidth = 992, editorHeight = 720;
constexpr int headerHeight = 144;
constexpr int tunerWidth = 608, tunerHeight = 400;

// This is indexed by tab, in the order setActiveTab uses: 0 pedals, 1 amp, 2 cab, 3 sfx.
constexpr const char* tabBypassIds[] = { "tabBypassPedals", "tabBypassAmp", "tabBypassCab", "tabBypassSfx" };
// Both keys are stored as properties of the parameter state tree, so they travel with the
// processor's state.
constexpr const char* lastTabProperty = "uiLastTab";
constexpr const char* shortcutsProperty = "uiShortcutsEnabled";
// The info card hangs 8 px below the logo button, centred on it horizontally.
constexpr int infoCardWidth = 240, infoCardHeight = 312;
// This is the length of the preset bar's click highlight, which fades to nothing over this time.
constexpr int barHighlightMs = 300;

/** The source rectangle of a picture cropped to the target's aspect ratio, centred. */
juce::Rectangle<int> centredCrop (int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
{
    // For example, a 1920 x 1080 picture fitted to 992 x 720 is wider than the target. The crop
    // keeps 1080 * 992 / 720 = 1488 columns, starting at x 216.
    const auto aspect = (double) targetWidth / (double) targetHeight;
    if ((double) sourceWidth / (double) sourceHeight > aspect)
    {
        const auto width = sourceHeight * aspect;
        return { juce::roundToInt ((sourceWidth - width) / 2.0), 0, juce::roundToInt (width), sourceHeight };
    }
    const auto height = sourceWidth / aspect;
    return { 0, juce::roundToInt ((sourceHeight - height) / 2.0), sourceWidth, juce::roundToInt (height) };
}
} // namespace

// Each watched parameter maps to one work bit, and several ids share a bit: sync, time and
// division all set delayTimeWork. So one tick runs each update at most once, however many of its
// parameters changed.
const std::array<GaldrenAudioProcessorEditor::WatchedParameter, 18> GaldrenAudioProcessorEditor::watchedParameters { {
    { "monoStereoMode", monoStereoWork },
    { "channelSwitch", channelWork },
    { "gleanPowerAmp6L6", powerAmpWork },
    { "amp7170PowerAmp6L6", powerAmpWork },
    { "cab1On", cabSwitchWork },
    { "cab2On", cabSwitchWork },
    { "cabEqBypass", cabEqWork },
    { "unmudOn", cabEqWork },
    { "tabBypassPedals", tabBypassWork },
    { "tabBypassAmp", ampBypassWork },
    { "tabBypassCab", tabBypassWork },
    { "tabBypassSfx", tabBypassWork },
    { "chorusRackPrePost", chorusPrePostWork },
    { "delayRackStereoMode", delayStereoModeWork },
    { "overdrivePedalVintageMode", vintageModeWork },
    { "delayRackSync", delayTimeWork },
    { "delayRackTime", delayTimeWork },
    { "delayRackDivision", delayTimeWork },
} };

GaldrenAudioProcessorEditor::GaldrenAudioProcessorEditor (GaldrenAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      inputLevelMeter ([&p] { return p.inputMeter.value(); }),
      outputLevelMeter ([&p] { return p.outputMeter.value(); })
{
    pedalsTab.setName ("pedals");
    ampsTab.setName ("amps");
    cabsTab.setName ("cabs");
    sfxTab.setName ("sfx");

    backgroundImage = loadEmbeddedImage ("GAL_Z0_BG_png");
    // Its background covers every pixel, without transparency: what lies behind it is never
    // painted, and the background is copied rather than blended.
    setOpaque (true);

    masterKnobLnf = std::make_unique<MasterKnobLookAndFeel>();

    // The store is given a callback that flashes the preset bar and refreshes every view.
    presetStore = std::make_unique<PresetImpl> (*this, processor, [this] {
        startPresetBarClickFlash();
        refreshAllViews();
    });
    presetController = std::make_unique<huxDSP::presets::Controller> (*presetStore, *this, huxDSP::presets::Controller::Style {});
    presetController->setCallbacks ({});
    auto& bar = presetController->getBar();
    addAndMakeVisible (bar);
    // The editor listens to the bar's mouse events so that mouseDown can start the click
    // highlight.
    bar.addMouseListener (this, false);
    presetBarLnf = std::make_unique<PresetBarLNF>();
    bar.setLookAndFeel (presetBarLnf.get());
    syncPresetBarFromProcessor();

    addAndMakeVisible (inputLevelMeter);
    addAndMakeVisible (outputLevelMeter);

    pedalsView = std::make_unique<PedalsView> (processor);
    ampView = std::make_unique<AmpView> (processor);
    cabView = std::make_unique<CabView> (processor, *masterKnobLnf);
    sfxView = std::make_unique<SFXView> (processor);
    devPanel = std::make_unique<Amp7170DevPanel> (processor);
    for (juce::Component* view : { (juce::Component*) pedalsView.get(), (juce::Component*) ampView.get(), (juce::Component*) cabView.get(), (juce::Component*) sfxView.get() })
        addAndMakeVisible (view);
    // The dev card is added hidden. Only updateDevPanelVisibility shows it.
    addChildComponent (*devPanel);
    for (auto* tab : tabButtons)
        addAndMakeVisible (tab);

    pedalsTab.setIcons (loadEmbeddedImage ("GAL_ICON_PED_OFF_png"), loadEmbeddedImage ("GAL_ICON_PED_ON_png"));
    ampsTab.setIcons (loadEmbeddedImage ("GAL_ICON_AMP_OFF_png"), loadEmbeddedImage ("GAL_ICON_AMP_ON_png"));
    cabsTab.setIcons (loadEmbeddedImage ("GAL_ICON_CAB_OFF_png"), loadEmbeddedImage ("GAL_ICON_CAB_ON_png"));
    sfxTab.setIcons (loadEmbeddedImage ("GAL_ICON_SFX_OFF_png"), loadEmbeddedImage ("GAL_ICON_SFX_ON_png"));

    addAndMakeVisible (tunerButton);
    tunerButton.setLookAndFeel (&PresetSelectorButtonLookAndFeel::getInstance());
    // The button toggles itself when clicked, but toggleTuner then sets its state to match whether
    // a tuner session exists.
    tunerButton.setClickingTogglesState (true);
    tunerButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    tunerButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    tunerButton.setButtonText ({});
    tunerButton.onClick = [this] { toggleTuner(); };
    registerHover (tunerButton, true);
    registerHover (monoStereoButton, true);
    registerHover (logoButton, false);

    addAndMakeVisible (logoButton);
    logoButton.setClickingTogglesState (false);
    logoButton.setLookAndFeel (&NoDrawLookAndFeel::getInstance());
    // The logo never takes keyboard focus, so the editor keeps receiving shortcut keys after a
    // click on it.
    logoButton.setWantsKeyboardFocus (false);
    logoButton.setMouseClickGrabsKeyboardFocus (false);
    logoButton.onClick = [this] { toggleInfoCard(); };

    setWantsKeyboardFocus (true);

    setupHeaderKnob (inputKnob, inputLabel, "INPUT");
    setupHeaderKnob (gateKnob, gateLabel, "GATE");
    setupHeaderKnob (outputKnob, outputLabel, "OUTPUT");
    inputFlash = makeValueFlash (inputKnob, inputLabel, "INPUT", "inputGain");
    gateFlash = makeValueFlash (gateKnob, gateLabel, "GATE", "gateThreshold");
    outputFlash = makeValueFlash (outputKnob, outputLabel, "OUTPUT", "outputGain");
    for (auto* knob : { &inputKnob, &gateKnob, &outputKnob })
        wireKnobHover (*knob);

    addAndMakeVisible (monoStereoButton);
    monoStereoButton.setClickingTogglesState (true);
    monoStereoButton.setLookAndFeel (&PresetSelectorButtonLookAndFeel::getInstance());
    monoStereoButton.getProperties().set (ComponentProperties::suppressToggleOverlay, true);
    monoStereoButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    monoStereoButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    updateMonoStereoButton();
    monoStereoButton.onClick = [this] { monoStereoClicked(); };

    // Over the header's controls, under the overlays that later come to the front.
    headerDecorations = std::make_unique<HeaderDecorations> (loadEmbeddedImage ("huxDSP_SPLASH_png"),
                                                             loadEmbeddedImage ("TUNER_ICON_png"),
                                                             [this] { return describeHeaderDecorations(); });
    addAndMakeVisible (*headerDecorations);

    auto& tree = processor.valueTreeState;
    tree.addParameterListener (watchedParameters[0].id, this);
    for (size_t i = 0; i < tabButtons.size(); ++i)
    {
        auto& tab = *tabButtons[i];
        const auto index = (int) i;
        tab.onClick = [this, index] { setActiveTab (index); };
        tab.onRightClick = [this, index] { flipTabBypass (index); };
        // A double-click does the same as a right-click: it flips the tab's bypass.
        tab.onDoubleClick = [&tab] {
            if (tab.onRightClick)
                tab.onRightClick();
        };
    }
    updateTabBypassIndicators();

    inputAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, "inputGain", inputKnob);
    outputAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, "outputGain", outputKnob);
    gateAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, "gateThreshold", gateKnob);

    for (size_t i = 1; i < watchedParameters.size(); ++i)
        tree.addParameterListener (watchedParameters[i].id, this);
    processor.addChangeListener (this);

    auto state = tree.state;
    // Without a stored tab the amp tab (1) opens, and any stored value is clamped to 0..3.
    const int lastTab = state.getProperty (lastTabProperty, 1);
    // When no shortcut preference is stored yet, shortcuts are enabled and that choice is written
    // into the state.
    if (! state.hasProperty (shortcutsProperty))
        setUiShortcutsEnabled (state, true);

    setActiveTab (juce::jlimit (0, 3, lastTab));
    updateChannelView();
    updateDevPanelVisibility();
    ampView->updatePowerAmpText();
    ampView->repaint();
    updateTabBypassIndicators();
    sfxView->updateDelayTimeKnob();

    // The tick is made after every view and overlay pointer is in place, so updateView never runs
    // against unbuilt parts.
    tick.emplace ([this] { updateView(); });
    // setSize runs resized, which lays out every child made above, so it comes last.
    setSize (editorWidth, editorHeight);
}

GaldrenAudioProcessorEditor::~GaldrenAudioProcessorEditor()
{
    // The tick goes first, so no updateView runs against parts that are being torn down.
    tick.reset();

    // A tuner left open goes with the window: its thread stops and the output is not left muted.
    tunerSession.reset();
    // The overlays are freed while the editor, their parent, is still whole.
    tunerCatcher.reset();
    infoCard.reset();
    infoCardCatcher.reset();

    // These buttons use shared look-and-feel instances, which outlive the editor. They are
    // detached here like the others.
    tunerButton.setLookAndFeel (nullptr);
    monoStereoButton.setLookAndFeel (nullptr);
    logoButton.setLookAndFeel (nullptr);

    // After this no notification runs here; JUCE's listener lock waits for one under way.
    for (const auto& watched : watchedParameters)
        processor.valueTreeState.removeParameterListener (watched.id, this);
    processor.removeChangeListener (this);

    // JUCE asserts when a look-and-feel dies while a component still uses it: take each off
    // first. The cab view's knobs use masterKnobLnf, so the view goes before it.
    for (auto* knob : { &inputKnob, &gateKnob, &outputKnob })
        knob->setLookAndFeel (nullptr);
    cabView.reset();
    auto& bar = presetController->getBar();
    bar.removeMouseListener (this);
    bar.setLookAndFeel (nullptr);
}

//==============================================================================
void GaldrenAudioProcessorEditor::resized()
{
    // The background cache is rebuilt only when the size has changed.
    updateBackgroundCache();

    inputKnob.setBounds (72, 34, 88, 88);
    gateKnob.setBounds (168, 34, 88, 88);
    outputKnob.setBounds (840, 34, 88, 88);
    inputLevelMeter.setBounds (48, 40, 8, 88);
    outputLevelMeter.setBounds (936, 40, 8, 88);
    for (auto [knob, label] : { std::pair { &inputKnob, &inputLabel }, std::pair { &gateKnob, &gateLabel }, std::pair { &outputKnob, &outputLabel } })
        label->setBounds (knob->getX(), knob->getBottom() - 12, knob->getWidth(), 24);

    presetController->getBar().setBounds (272, 88, 448, 40);
    monoStereoButton.setBounds (784, 88, 40, 40);
    tunerButton.setBounds (736, 88, 40, 40);
    logoButton.setBounds (736, 40, 88, 29);
    pedalsTab.setBounds (336, 40, 48, 32);
    ampsTab.setBounds (416, 40, 64, 32);
    cabsTab.setBounds (512, 40, 48, 32);
    sfxTab.setBounds (592, 40, 64, 32);
    // The header strip is never taller than the window, and the tab views take everything below
    // it.
    headerDecorations->setBounds (0, 0, getWidth(), juce::jmin (getHeight(), headerHeight));

    const auto top = juce::jmin (getHeight(), headerHeight);
    for (juce::Component* view : { (juce::Component*) pedalsView.get(), (juce::Component*) ampView.get(), (juce::Component*) cabView.get(), (juce::Component*) sfxView.get() })
        view->setBounds (0, top, getWidth(), getHeight() - top);
    sfxView->updateDelayStereoModeDisplay();
    sfxView->resized();

    if (tunerCatcher != nullptr)
        tunerCatcher->setBounds (getLocalBounds());
    if (tunerSession != nullptr)
        tunerSession->getPanel().setBounds (tunerBounds());
    if (infoCardCatcher != nullptr)
        infoCardCatcher->setBounds (getLocalBounds());
    if (infoCard != nullptr)
        infoCard->setBounds (infoCardBounds());
    // The dev card covers the top 60% of the window, 432 px at 720 high. The next call shrinks it
    // to nothing again if it should not show.
    devPanel->setBounds (0, 0, getWidth(), juce::roundToInt (0.6 * getHeight()));

    updateDevPanelVisibility();
    updateMonoStereoButton();
    // The layout calls above can raise other children, so the tuner and the info card are put back
    // on top.
    bringOverlaysToFront();
}

juce::Rectangle<int> GaldrenAudioProcessorEditor::tunerBounds() const
{
    // The tuner is centred: 192 and 160 at the window's fixed size.
    return { (getWidth() - tunerWidth) / 2, (getHeight() - tunerHeight) / 2, tunerWidth, tunerHeight };
}

juce::Rectangle<int> GaldrenAudioProcessorEditor::infoCardBounds() const
{
    // With the logo at (736, 40, 88, 29) the card's top-left is (660, 77).
    return { logoButton.getBounds().getCentreX() - infoCardWidth / 2, logoButton.getBottom() + 8, infoCardWidth, infoCardHeight };
}

void GaldrenAudioProcessorEditor::updateBackgroundCache()
{
    // Without a picture or with an empty window, no cache is kept and paint falls back to black.
    if (! backgroundImage.isValid() || getWidth() <= 0 || getHeight() <= 0)
    {
        backgroundCache = {};
        return;
    }
    if (backgroundCache.isValid() && backgroundCache.getBounds() == getLocalBounds())
        return;

    // The cache is RGB without alpha, matching setOpaque: the black fill lies under any part of
    // the picture that does not reach.
    backgroundCache = juce::Image (juce::Image::RGB, getWidth(), getHeight(), true);
    juce::Graphics g (backgroundCache);
    g.fillAll (juce::Colours::black);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const auto source = centredCrop (backgroundImage.getWidth(), backgroundImage.getHeight(), getWidth(), getHeight());
    g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

//==============================================================================
void GaldrenAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (backgroundCache.isValid())
        g.drawImageAt (backgroundCache, 0, 0);
    else
        g.fillAll (juce::Colours::black);
}

void GaldrenAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == &presetController->getBar())
        startPresetBarClickFlash();
}

void GaldrenAudioProcessorEditor::startPresetBarClickFlash()
{
    // 0 means no highlight: a click at the clock's very first millisecond counts as 1.
    barClickMs = juce::jmax<juce::uint32> (1, UiClock::nowMs());
    repaint (presetController->getBar().getBounds());
}

bool GaldrenAudioProcessorEditor::stepPresetBarHighlight (juce::uint32 nowMs)
{
    // It ends on the clock, painted or not (a minimised window paints nothing); the repaint
    // of the tick that ends it takes it away.
    if (barClickMs == 0)
        return false;
    // This tick still returns true when the highlight ends, so its repaint clears the last trace
    // of it.
    if (UiClock::elapsedMs (barClickMs, nowMs) >= barHighlightMs)
        barClickMs = 0;
    return true;
}

HeaderDecorations::Description GaldrenAudioProcessorEditor::describeHeaderDecorations() const
{
    const auto local = [this] (const juce::Component& part) { return headerDecorations->getLocalArea (this, part.getBounds()); };
    HeaderDecorations::Description description;

    description.presetBar = local (presetController->getBar());
    if (barClickMs != 0)
    {
        const auto elapsed = UiClock::elapsedMs (barClickMs, UiClock::nowMs());
        if (elapsed < barHighlightMs)
            description.presetBarHighlight = juce::jlimit (0.0f, 1.0f, 1.0f - (float) elapsed / (float) barHighlightMs) * 0.3f;
    }

    const auto tab = local (*tabButtons[(size_t) activeTab]);
    // This is an 8 x 8 dot centred 16 px above the active tab. Above the pedals tab at (336, 40,
    // 48, 32), it sits at (356, 24).
    description.tabDot = { (float) (tab.getX() + tab.getWidth() / 2 - 4), (float) (tab.getY() - 16), 8.0f, 8.0f };

    description.logo = local (logoButton);
    const auto hover = getHoverAmount (logoButton, logoButton.isMouseOver (true));
    // Below this threshold the hover fade counts as gone, and no shade is drawn.
    if (hover > 0.001f)
        description.logoShade = hover * 0.8f;

    // The open info card lies over the TUNER button.
    if (infoCard == nullptr)
    {
        const auto centre = local (tunerButton).toFloat().getCentre();
        description.tunerIcon = { centre.x - 12.0f, centre.y - 12.0f, 24.0f, 24.0f };
    }
    return description;
}

//==============================================================================
void GaldrenAudioProcessorEditor::setupHeaderKnob (InteractiveSlider& knob, juce::Label& label, const juce::String& caption)
{
    addAndMakeVisible (knob);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setLookAndFeel (masterKnobLnf.get());
    registerHover (knob, false);
    // -3/4 pi ... +3/4 pi from twelve o'clock; JUCE takes only positive angles.
    knob.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);

    addAndMakeVisible (label);
    label.setJustificationType (juce::Justification::centred);
    label.setText (caption, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setFont (getMontserratMediumFont (18.0f));
}

std::unique_ptr<SliderValueFlash> GaldrenAudioProcessorEditor::makeValueFlash (InteractiveSlider& knob, juce::Label& label, const juce::String& caption, const char* parameterId)
{
    auto* parameter = processor.valueTreeState.getParameter (parameterId);
    // A missing parameter gives empty value text rather than a crash.
    auto valueText = [parameter]() -> juce::String { return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String(); };
    return std::make_unique<SliderValueFlash> (knob, label, std::move (valueText), caption, 1.5, 0.15);
}

void GaldrenAudioProcessorEditor::wireKnobHover (InteractiveSlider& knob)
{
    // Any callback the knob already had is kept and run first. Hover stays forced on for the whole
    // drag, even if the pointer leaves the knob.
    knob.onDragStart = [&knob, previous = knob.onDragStart] {
        if (previous)
            previous();
        setHoverForced (knob, true);
    };
    knob.onDragEnd = [&knob, previous = knob.onDragEnd] {
        if (previous)
            previous();
        // After the drag, hover stays on only if the pointer is still over the knob, children
        // included.
        setHoverForced (knob, knob.isMouseOver (true));
    };
}

//==============================================================================
void GaldrenAudioProcessorEditor::updateMonoStereoButton()
{
    const auto stereoLayout = processor.getTotalNumInputChannels() >= 2 && processor.getTotalNumOutputChannels() >= 2;
    const auto* mode = processor.valueTreeState.getRawParameterValue ("monoStereoMode");
    // Stereo is shown only with at least two inputs and two outputs, and with the mode's raw value
    // 1. A missing parameter reads as mono.
    const auto stereo = stereoLayout && mode != nullptr && (int) mode->load() == 1;
    // While no audio runs (a program without a device) the choice shows but cannot be made.
    monoStereoButton.setEnabled (stereoLayout && processor.isPrepared());
    monoStereoButton.setToggleState (stereo, juce::dontSendNotification);
    monoStereoButton.setButtonText (stereo ? "S" : "M");
}

void GaldrenAudioProcessorEditor::monoStereoClicked()
{
    // The click has already flipped the toggle, so this is the state the user asked for.
    const auto stereo = monoStereoButton.getToggleState();
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.valueTreeState.getParameter ("monoStereoMode")))
        choice->setValueNotifyingHost (choice->convertTo0to1 (stereo ? 1.0f : 0.0f));
    monoStereoButton.setButtonText (stereo ? "S" : "M");
}

//==============================================================================
void GaldrenAudioProcessorEditor::setActiveTab (int tabIndex)
{
    activeTab = tabIndex;
    // The tab is stored in the state, and the constructor reopens it from there.
    processor.valueTreeState.state.setProperty (lastTabProperty, tabIndex, nullptr);

    pedalsView->setVisible (tabIndex == 0);
    ampView->setVisible (tabIndex == 1);
    cabView->setVisible (tabIndex == 2);
    sfxView->setVisible (tabIndex == 3);
    for (auto* tab : tabButtons)
        tab->repaint();
    updateDevPanelVisibility();

    auto strip = pedalsTab.getBounds();
    for (auto* tab : tabButtons)
        strip = strip.getUnion (tab->getBounds());
    // The strip is repainted 32 px taller above and below, so the dot drawn 16 px above a tab is
    // cleared or drawn too.
    repaint (strip.expanded (0, 32));
}

juce::Component* GaldrenAudioProcessorEditor::getTabView (int tabIndex) const noexcept
{
    const std::array<juce::Component*, 4> views { pedalsView.get(), ampView.get(), cabView.get(), sfxView.get() };
    // An index outside 0..3 gives nullptr.
    return juce::isPositiveAndBelow (tabIndex, 4) ? views[(size_t) tabIndex] : nullptr;
}

juce::Component* GaldrenAudioProcessorEditor::getTunerPanel() const noexcept
{
    return tunerSession != nullptr ? &tunerSession->getPanel() : nullptr;
}

juce::Component& GaldrenAudioProcessorEditor::getDevPanel() const noexcept
{
    return *devPanel;
}

bool GaldrenAudioProcessorEditor::readSwitch (const char* parameterId) const
{
    const auto* value = processor.valueTreeState.getRawParameterValue (parameterId);
    // A switch reads as on above 0.5. A missing parameter reads as off.
    return value != nullptr && value->load() > 0.5f;
}

void GaldrenAudioProcessorEditor::flipSwitchInOneGesture (const char* parameterId)
{
    toggleParameterInOneGesture (processor.valueTreeState.getParameter (parameterId));
}

void GaldrenAudioProcessorEditor::flipTabBypass (int tabIndex)
{
    // tabIndex must be 0..3: it indexes tabBypassIds directly.
    flipSwitchInOneGesture (tabBypassIds[tabIndex]);
}

void GaldrenAudioProcessorEditor::updateTabBypassIndicators()
{
    for (const auto tabIndex : { 2, 0, 3, 1 })
    {
        tabButtons[(size_t) tabIndex]->setBypassed (readSwitch (tabBypassIds[tabIndex]));
        tabButtons[(size_t) tabIndex]->repaint();
    }
}

void GaldrenAudioProcessorEditor::bringOverlaysToFront()
{
    // Each overlay is raised only if it is still a child of this editor.
    if (tunerCatcher != nullptr && tunerCatcher->getParentComponent() == this)
        tunerCatcher->toFront (false);
    if (tunerSession != nullptr && tunerSession->getPanel().getParentComponent() == this)
        tunerSession->getPanel().toFront (false);
    if (infoCardCatcher != nullptr && infoCardCatcher->getParentComponent() == this)
        infoCardCatcher->toFront (false);
    if (infoCard != nullptr && infoCard->getParentComponent() == this)
        infoCard->toFront (false);
}

//==============================================================================
void GaldrenAudioProcessorEditor::updateView()
{
    // exchange takes and clears all bits in one step. A bit set by another thread after this runs
    // on the next tick, and repeated changes since the last tick run once.
    runPendingWork (pendingWork.exchange (0));

    processor.decayMetersWhenIdle();
    syncPresetBarFromProcessor();
    const auto now = UiClock::nowMs();
    // The bus layout and prepared state are checked on each tick, because no listener reports
    // them.
    checkBusLayoutChange();
    stepAnimations (now);
    pollForDefaultPreset();
    // A host's restore, before the editor opened or while it is open.
    cabView->tellUserIrFallBacks (processor.takeUserIrFallBacksToTell());

    if (cabView->isVisible())
        cabView->animate (now, processor.unmudActivity.value());
    if (tunerSession != nullptr)
        tunerSession->getPanel().tick();

    // Hidden or minimised, the window shows nothing: it is painted whole when it comes back.
    // Whether it shows is a round trip to the window system, asked only when there is something
    // to paint: at 60 Hz it would leave the input events it reads waiting in the client's queue.
    const auto barHighlightMoves = stepPresetBarHighlight (now);
    const auto somethingToPaint = inputLevelMeter.needsRepaint() || outputLevelMeter.needsRepaint() || barHighlightMoves;
    // When nothing moved, the showing check is skipped: with nothing to paint, the round trip
    // would be wasted.
    if (! somethingToPaint || ! isShowing())
        return;
    inputLevelMeter.refresh();
    outputLevelMeter.refresh();
    if (barHighlightMoves)
        repaint (presetController->getBar().getBounds());
}

void GaldrenAudioProcessorEditor::pollForDefaultPreset()
{
    // The processor installs the factory presets on its first tick, which may come after the
    // editor opened: the list appears as soon as the default preset is there.
    if (! waitingForDefaultPreset)
        return;
    // This is checked on each tick until the default preset file exists, then never again.
    if (! presetStore->getPresetRootFolder().getChildFile ("Factory").getChildFile ("Default.hux").existsAsFile())
        return;
    presetController->reloadList();
    syncPresetBarFromProcessor();
    waitingForDefaultPreset = false;
}

void GaldrenAudioProcessorEditor::stepAnimations (juce::uint32 nowMs)
{
    widgetAnimations->step (nowMs);
    for (auto* flash : { inputFlash.get(), gateFlash.get(), outputFlash.get() })
        flash->step (nowMs);
    if (sfxView->isVisible())
        sfxView->animateReverbDecay (nowMs);
}

void GaldrenAudioProcessorEditor::syncPresetBarFromProcessor()
{
    auto id = processor.getCurrentPresetPath().trim();
    // No current path is shown as the factory default preset.
    if (id.isEmpty())
        id = "Factory/Default";
    const auto modified = processor.isPresetModified();
    // Against what the bar shows, not a copy of the last values handed over: loads and rescans
    // change the bar too.
    if (id == presetController->getCurrentId() && modified == presetController->isModified())
        return;
    presetController->setCurrentPreset (id, modified);
}

void GaldrenAudioProcessorEditor::checkBusLayoutChange()
{
    const auto inputs = processor.getTotalNumInputChannels();
    const auto outputs = processor.getTotalNumOutputChannels();
    const auto prepared = processor.isPrepared();
    // The stereo displays are rebuilt only when channel counts or the prepared state change.
    if (inputs == lastInputChannels && outputs == lastOutputChannels && prepared == lastPrepared)
        return;
    lastInputChannels = inputs;
    lastOutputChannels = outputs;
    lastPrepared = prepared;
    sfxView->updateDelayStereoModeDisplay();
    sfxView->resized();
    updateMonoStereoButton();
}

//==============================================================================
void GaldrenAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float)
{
    // Any thread, the host's audio thread included: no allocation, lock or message here.
    for (const auto& watched : watchedParameters)
    {
        // Each call scans the fixed table, and only the first matching entry counts. Unwatched ids
        // change nothing.
        if (parameterID == watched.id)
        {
            // fetch_or merges this bit with any already pending, so no earlier change is lost.
            pendingWork.fetch_or (watched.work);
            return;
        }
    }
}

void GaldrenAudioProcessorEditor::runPendingWork (juce::uint32 work)
{
    if (work == 0)
        return;
    if ((work & channelWork) != 0)
        updateChannelView();
    if ((work & powerAmpWork) != 0)
    {
        ampView->updatePowerAmpText();
        ampView->repaint();
    }
    if ((work & chorusPrePostWork) != 0)
        sfxView->repaint();
    // Either bypass kind refreshes all four tab indicators, and the amp bypass also repaints the
    // amp view.
    if ((work & (tabBypassWork | ampBypassWork)) != 0)
        updateTabBypassIndicators();
    if ((work & ampBypassWork) != 0)
        ampView->repaint();
    if ((work & cabSwitchWork) != 0)
    {
        cabView->updateBlendForCabSwitches();
        cabView->updateCabEnableAndBlend();
    }
    if ((work & cabEqWork) != 0)
        refreshCabEq();
    if ((work & delayStereoModeWork) != 0)
        sfxView->updateDelayStereoModeDisplay();
    if ((work & monoStereoWork) != 0)
        updateMonoStereoButton();
    if ((work & delayTimeWork) != 0)
        sfxView->updateDelayTimeKnob();
    if ((work & vintageModeWork) != 0)
        pedalsView->repaint();
}

void GaldrenAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the processor's own change messages count, such as the one the dev card sends for the
    // cab EQ text flag.
    if (source != &processor)
        return;
    syncPresetBarFromProcessor();
    cabView->refreshEqCard();
    cabView->repaint();
}

void GaldrenAudioProcessorEditor::refreshAllViews()
{
    // Every view is updated whatever pendingWork holds, for changes that touch all parameters at
    // once.
    processor.markEqDirty();
    updateTabBypassIndicators();
    updateChannelView();
    ampView->updatePowerAmpText();
    ampView->repaint();
    sfxView->updateDelayTimeKnob();
    cabView->updateBlendForCabSwitches();
    cabView->updateCabEnableAndBlend();
    refreshCabEq();
    repaint();
}

void GaldrenAudioProcessorEditor::refreshCabEq()
{
    cabView->syncEqToggle();
    cabView->refreshEqCard();
    cabView->repaint(); // the view paints the EQ and UNMUD lamps
}

void GaldrenAudioProcessorEditor::updateChannelView()
{
    ampView->bindChannel (readSwitch ("channelSwitch"));
    ampView->updatePowerAmpText();
    ampView->resized();
    ampView->repaint();
    updateDevPanelVisibility();
}

void GaldrenAudioProcessorEditor::updateDevPanelVisibility()
{
    // The card shows only when 'g' has enabled it, the amp tab is active and channelSwitch reads
    // on.
    const auto show = devPanelEnabled && activeTab == 1 && readSwitch ("channelSwitch");
    devPanel->setVisible (show);
    if (show)
    {
        devPanel->setBounds (0, 0, getWidth(), juce::roundToInt (0.6 * getHeight()));
        devPanel->toFront (false);
        devPanel->repaint();
    }
    else
    {
        // Hidden, the card is also shrunk to empty bounds.
        devPanel->setBounds ({});
    }
}

//==============================================================================
void GaldrenAudioProcessorEditor::toggleTuner()
{
    // Only one overlay is open at a time: an open info card closes before the tuner opens or
    // closes.
    if (infoCard != nullptr)
        toggleInfoCard();

    if (tunerSession != nullptr)
    {
        // The catcher goes before the session. A click on the catcher (outside the panel) calls
        // toggleTuner and closes the tuner.
        tunerCatcher.reset();
        tunerSession.reset();
        tunerButton.setToggleState (false, juce::dontSendNotification);
    }
    else
    {
        tunerCatcher = std::make_unique<OverlayClickCatcher> ([this] { toggleTuner(); });
        addAndMakeVisible (*tunerCatcher);
        tunerCatcher->setBounds (getLocalBounds());

        tunerSession = std::make_unique<TunerSession> (processor, rememberedTunerMute, [this] { toggleTuner(); });
        auto& panel = tunerSession->getPanel();
        addAndMakeVisible (panel);
        panel.setBounds (tunerBounds());
        // The editor takes focus so that keys such as 't' reach keyPressed while the tuner is
        // open.
        grabKeyboardFocus();
        tunerButton.setToggleState (true, juce::dontSendNotification);
    }
    paintViewsFromImages (tunerSession != nullptr);
    bringOverlaysToFront();
    repaint();
}

void GaldrenAudioProcessorEditor::paintViewsFromImages (bool fromImages)
{
    // The tuner panel is see-through and repaints its readout every tick: while it is open, the
    // views under it are painted from images, which JUCE renews only where a view changes.
    for (juce::Component* view : { (juce::Component*) pedalsView.get(), (juce::Component*) ampView.get(), (juce::Component*) cabView.get(), (juce::Component*) sfxView.get(), (juce::Component*) devPanel.get() })
        view->setBufferedToImage (fromImages);
}

void GaldrenAudioProcessorEditor::toggleInfoCard()
{
    if (infoCard != nullptr)
    {
        infoCardCatcher.reset();
        infoCard.reset();
    }
    else
    {
        // A click anywhere outside the card lands on the catcher, which closes the card again.
        infoCardCatcher = std::make_unique<OverlayClickCatcher> ([this] { toggleInfoCard(); });
        addAndMakeVisible (*infoCardCatcher);
        infoCardCatcher->setBounds (getLocalBounds());

        infoCard = std::make_unique<InfoCard> (processor);
        addAndMakeVisible (*infoCard);
        infoCard->setBounds (infoCardBounds());
    }
    bringOverlaysToFront();
    repaint();
}

bool GaldrenAudioProcessorEditor::isDialogOrMenuOpen() const
{
    // A menu's call-out box (or a chooser's window) is modal in JUCE's sense; the keys it leaves
    // unused still climb from it to its parent, this editor.
    if (isCurrentlyBlockedByAnotherModalComponent())
        return true;
    // A preset dialog is a ModalOverlay child of this editor. It counts as open even when JUCE's
    // modal state does not show it.
    for (auto* child : getChildren())
        if (dynamic_cast<huxDSP::presets::ModalOverlay*> (child) != nullptr)
            return true;
    return false;
}

bool GaldrenAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // While a dialog or a menu is open no shortcut acts, whichever component has the focus.
    if (isDialogOrMenuOpen())
        return true;

    if (infoCard != nullptr && key == juce::KeyPress::escapeKey)
    {
        toggleInfoCard();
        return true;
    }

    // Letters are compared in lower case, so Shift+T acts like t.
    const auto character = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
    const auto shortcuts = getUiShortcutsEnabled (processor.valueTreeState.state);

    switch (character)
    {
        // The keys g, o, t and i always act, whether or not shortcuts are enabled.
        case 'g':
            devPanelEnabled = ! devPanelEnabled;
            updateDevPanelVisibility();
            return true;
        case 'o':
            sfxView->toggleReverbDevCard();
            return true;
        case 't':
            toggleTuner();
            return true;
        case 'i':
            ampView->toggleAdvanced();
            return true;
        default:
            break;
    }

    // With shortcuts off, the other keys return false and go on up the chain.
    if (! shortcuts)
        return false;

    switch (character)
    {
        case 'm':
            flipSwitchInOneGesture ("channelSwitch");
            return true;
        case 'p':
            setActiveTab (0);
            return true;
        case 'a':
            setActiveTab (1);
            return true;
        case 'c':
            setActiveTab (2);
            return true;
        case 's':
            setActiveTab (3);
            return true;
        default:
            // An unknown key returns false, so the host or a parent can use it.
            return false;
    }
}
