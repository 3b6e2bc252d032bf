/*
 * Builds the pedals tab over a background picture. It has three pedals, the compressor, overdrive
 * and boost, each with image-drawn knobs, a foot switch drawn as nothing and bound to a parameter,
 * and a lamp tied to that switch; the overdrive also has an invisible vintage lever. The pictures
 * are decoded in the initialiser list, and the knob look-and-feels are built from them. resized
 * places each knob on a 16-pixel grid, sized from its picture, and places lamps only when their
 * picture decoded. paintOverChildren draws the pressed-switch pictures and the lever from the
 * buttons' states and the vintage parameter.
 */
#include "editor/views/PedalsView.h"

#include "editor/views/EmbeddedBytes.h"
#include "editor/views/ParameterAttachments.h"
#include "editor/views/pedals/ImageKnobLookAndFeel.h"
#include "editor/views/pedals/InvisibleSwitch.h"
#include "editor/views/pedals/LedImage.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "ui/EmbeddedImages.h"

namespace
{
namespace ids = ParameterIds;

// One grid step is 16 pixels, so grid position (5, 8) lands at (80, 128).
constexpr int gridStep = 16;

const juce::Rectangle<int> compSwitchArea { 144, 240, 48, 48 };
const juce::Rectangle<int> odSwitchArea { 480, 384, 48, 48 };
const juce::Rectangle<int> boostSwitchArea { 792, 304, 64, 64 };
const juce::Rectangle<int> vintageLeverArea { 472, 304, 48, 48 };
// The boost's pressed picture sits inside its larger switch area.
const juce::Rectangle<int> boostPressedArea { 800, 320, 48, 48 };

void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    // The picture fills the whole area, whatever its own aspect ratio.
    g.drawImage (image, area.toFloat(), juce::RectanglePlacement::stretchToFit);
}

void makeFootSwitchInvisible (juce::ToggleButton& footSwitch)
{
    // LookAndFeel_V4 draws a tick box and the text; the picture and the lamp show the state.
    footSwitch.setOpaque (false);
    // Each colour is set on the button itself, so repeated calls just reset the same four.
    footSwitch.setColour (juce::ToggleButton::textColourId, juce::Colours::transparentBlack);
    footSwitch.setColour (juce::ToggleButton::tickColourId, juce::Colours::transparentBlack);
    footSwitch.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colours::transparentBlack);
    footSwitch.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
}
} // namespace

PedalsView::PedalsView (GaldrenAudioProcessor& p)
    : TabView (embeddedBytes ("GAL_PEDALS_BG_png"), embeddedByteCount ("GAL_PEDALS_BG_png")),
      processor (p),
      compKnobImage (loadEmbeddedImage ("GAL_PEDALS_CMP_KNOB_png")),
      compLedImage (loadEmbeddedImage ("GAL_PEDALS_CMP_LED_png")),
      odKnobImage (loadEmbeddedImage ("GAL_PEDALS_OD_KNOB_png")),
      odLedImage (loadEmbeddedImage ("GAL_PEDALS_OD_LED_png")),
      boostKnobImage (loadEmbeddedImage ("GAL_PEDALS_S_KNOB_png")),
      boostLedImage (loadEmbeddedImage ("GAL_PEDALS_S_LED_png")),
      compPressedImage (loadEmbeddedImage ("GAL_PEDALS_CMP_TOGGLE_png")),
      odPressedImage (loadEmbeddedImage ("GAL_PEDALS_OD_TOGGLE_png")),
      odSwitchImage (loadEmbeddedImage ("GAL_PEDALS_OD_SWITCH_png")),
      boostPressedImage (loadEmbeddedImage ("GAL_PEDALS_S_TOGGLE_png")),
      compKnobLnf (std::make_unique<ImageKnobLookAndFeel> (compKnobImage)),
      odKnobLnf (std::make_unique<ImageKnobLookAndFeel> (odKnobImage)),
      boostKnobLnf (std::make_unique<ImageKnobLookAndFeel> (boostKnobImage))
{
    auto& state = processor.valueTreeState;

    // Both compressor knobs share one look-and-feel, built from the same knob picture.
    setupPedalKnob (compKnob, "compKnob", *compKnobLnf);
    setupPedalKnob (compLevelKnob, "compLevelKnob", *compKnobLnf);
    setupFootSwitch (compSwitch, "compSwitch");
    // The lamp is handed the foot switch it follows.
    compLed = makeLedImage (compSwitch, compLedImage, "compLed");
    compKnobAttachment = makeSliderAttachment (state, ids::compPedalCompression, compKnob);
    compLevelAttachment = makeSliderAttachment (state, ids::compPedalOutput, compLevelKnob);
    compSwitchAttachment = makeButtonAttachment (state, ids::dynaCompMode, compSwitch);

    setupPedalKnob (odDriveKnob, "odDriveKnob", *odKnobLnf);
    setupPedalKnob (odToneKnob, "odToneKnob", *odKnobLnf);
    setupPedalKnob (odLevelKnob, "odLevelKnob", *odKnobLnf);
    setupPedalKnob (odBiteKnob, "odBiteKnob", *odKnobLnf);
    setupFootSwitch (odSwitch, "odSwitch");
    odLed = makeLedImage (odSwitch, odLedImage, "odLed");
    odDriveAttachment = makeSliderAttachment (state, ids::overdrivePedalDrive, odDriveKnob);
    odLevelAttachment = makeSliderAttachment (state, ids::overdrivePedalVolume, odLevelKnob);
    odToneAttachment = makeSliderAttachment (state, ids::overdrivePedalTone, odToneKnob);
    odBiteAttachment = makeSliderAttachment (state, ids::overdrivePedalBite, odBiteKnob);
    odSwitchAttachment = makeButtonAttachment (state, ids::tsDriveMode, odSwitch);
    // The lever is its own component, given the tree and the parameter id, rather than an
    // attachment.
    vintageSwitch = std::make_unique<InvisibleSwitch> (state, ids::overdrivePedalVintageMode);
    vintageSwitch->setComponentID ("vintageSwitch");
    // The lever takes clicks itself, but its children do not.
    vintageSwitch->setInterceptsMouseClicks (true, false);
    vintageSwitch->setOpaque (false);
    addAndMakeVisible (*vintageSwitch);

    setupPedalKnob (boostDriveKnob, "boostDriveKnob", *boostKnobLnf);
    setupPedalKnob (boostAmountKnob, "boostAmountKnob", *boostKnobLnf);
    setupPedalKnob (boostFreqKnob, "boostFreqKnob", *boostKnobLnf);
    setupFootSwitch (boostSwitch, "boostSwitch");
    boostLed = makeLedImage (boostSwitch, boostLedImage, "boostLed");
    boostDriveAttachment = makeSliderAttachment (state, ids::galDriveDb, boostDriveKnob);
    boostAmountAttachment = makeSliderAttachment (state, ids::galAmount, boostAmountKnob);
    boostFreqAttachment = makeSliderAttachment (state, ids::galFreq, boostFreqKnob);
    boostSwitchAttachment = makeButtonAttachment (state, ids::galOn, boostSwitch);
}

PedalsView::~PedalsView()
{
    // The owned look-and-feels are member unique_ptrs destroyed after this body, so the knobs drop
    // their pointers to them first.
    for (auto* knob : { &compKnob, &compLevelKnob, &odDriveKnob, &odToneKnob, &odLevelKnob, &odBiteKnob, &boostDriveKnob, &boostAmountKnob, &boostFreqKnob })
        knob->setLookAndFeel (nullptr);
}

void PedalsView::setupPedalKnob (InteractiveSlider& knob, const char* componentId, juce::LookAndFeel& knobLookAndFeel)
{
    knob.setComponentID (componentId);
    addAndMakeVisible (knob);
    knob.setLookAndFeel (&knobLookAndFeel);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // No text box is shown; the true marks it read-only.
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
}

void PedalsView::setupFootSwitch (juce::ToggleButton& footSwitch, const char* componentId)
{
    footSwitch.setComponentID (componentId);
    addAndMakeVisible (footSwitch);
    footSwitch.setClickingTogglesState (true);
    footSwitch.setButtonText ({});
    makeFootSwitchInvisible (footSwitch);
    // The pressed picture shows from the press to the release.
    footSwitch.onStateChange = [this] { repaint(); };
}

std::unique_ptr<PedalsView::LedImage> PedalsView::makeLedImage (juce::Button& footSwitch, const juce::Image& image, const char* componentId)
{
    auto lamp = std::make_unique<LedImage> (footSwitch, image);
    lamp->setComponentID (componentId);
    // The lamp takes clicks itself, but its children do not.
    lamp->setInterceptsMouseClicks (true, false);
    lamp->repaint();
    addAndMakeVisible (*lamp);
    return lamp;
}

void PedalsView::placeKnobOnGrid (InteractiveSlider& knob, int gridX, int gridY, const juce::Image& knobImage)
{
    // Without a valid picture the knob keeps whatever bounds it had and is not placed.
    if (! knobImage.isValid())
        return;

    // The size is the picture's size divided by 1.5 and rounded: a 96-pixel picture gives 64, and
    // 100 gives 67.
    knob.setBounds (gridStep * gridX,
                    gridStep * gridY,
                    juce::roundToInt (knobImage.getWidth() / 1.5),
                    juce::roundToInt (knobImage.getHeight() / 1.5));
}

void PedalsView::resized()
{
    placeKnobOnGrid (compKnob, 5, 8, compKnobImage);
    placeKnobOnGrid (compLevelKnob, 11, 8, compKnobImage);
    // A lamp is placed only when its picture decoded and the lamp exists.
    if (compLedImage.isValid() && compLed != nullptr)
        compLed->setBounds (88, 400, 56, 64);
    compSwitch.setBounds (compSwitchArea);

    placeKnobOnGrid (odDriveKnob, 25, 5, odKnobImage);
    placeKnobOnGrid (odToneKnob, 25, 12, odKnobImage);
    placeKnobOnGrid (odLevelKnob, 32, 5, odKnobImage);
    placeKnobOnGrid (odBiteKnob, 32, 12, odKnobImage);
    if (odLedImage.isValid() && odLed != nullptr)
        odLed->setBounds (464, 152, 64, 64);
    odSwitch.setBounds (odSwitchArea);
    if (vintageSwitch != nullptr)
        vintageSwitch->setBounds (vintageLeverArea);

    placeKnobOnGrid (boostDriveKnob, 45, 5, boostKnobImage);
    placeKnobOnGrid (boostAmountKnob, 53, 5, boostKnobImage);
    placeKnobOnGrid (boostFreqKnob, 49, 10, boostKnobImage);
    if (boostLedImage.isValid() && boostLed != nullptr)
        boostLed->setBounds (784, 256, 80, 80);
    boostSwitch.setBounds (boostSwitchArea);

    // Runs after every switch is placed, setting their invisible colours again.
    for (auto* footSwitch : { &compSwitch, &odSwitch, &boostSwitch })
        makeFootSwitchInvisible (*footSwitch);
}

void PedalsView::paintOverChildren (juce::Graphics& g)
{
    // Stretched pictures are resampled at high quality.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto* vintage = processor.valueTreeState.getRawParameterValue (ids::overdrivePedalVintageMode);
    // The lever picture shows while vintage mode is off or the parameter is unknown, and is hidden
    // while vintage is above 0.5.
    if (odSwitchImage.isValid() && ! (vintage != nullptr && vintage->load() > 0.5f))
        drawStretched (g, odSwitchImage, vintageLeverArea);

    // This is true only in the pressed state, not while the pointer merely hovers.
    const auto isDown = [] (const juce::Button& b) { return b.getState() == juce::Button::buttonDown; };
    if (compPressedImage.isValid() && isDown (compSwitch))
        drawStretched (g, compPressedImage, compSwitchArea);
    if (odPressedImage.isValid() && isDown (odSwitch))
        drawStretched (g, odPressedImage, odSwitchArea);
    if (boostPressedImage.isValid() && isDown (boostSwitch))
        drawStretched (g, boostPressedImage, boostPressedArea);
}
