/*
 * Runs the tuner panel: each tick polls the reading provider, feeds the display model, copies its
 * text and colours into the labels, and repaints only the meter parts whose floor or bar lights
 * changed. Hover and click-flash amounts glide in SmoothFade objects and reach the look-and-feels
 * as component properties, which they paint from. The panel body and meter floor are cached in an
 * image sized to physical pixels. Fast mode, the reference pitch, mute and close go out through
 * std::function hooks, and close is always posted to the message loop.
 */
#include "editor/views/tuner/TunerComponent.h"

#include "editor/views/tuner/TunerColours.h"
#include "editor/views/tuner/TunerMeter.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/ShadowedPanel.h"

#include <cmath>

namespace
{
// Each hover fade, and the mute click flash, takes 0.15 s.
constexpr double hoverSeconds = 0.15, flashSeconds = 0.15;

// Labels are centred and let every click through to the panel, which is how a release over the
// title reaches the panel's mouseUp.
void setUpLabel (juce::Label& label, juce::LookAndFeel& lookAndFeel, const juce::Font& font)
{
    label.setLookAndFeel (&lookAndFeel);
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
}

// The default clock is the high-resolution millisecond counter in seconds, and every SmoothFade
// glide is timed against it.
double highResolutionSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}
} // namespace

TunerComponent::TunerComponent (std::function<Reading()> provider, std::function<void()> closeAction, Clock clockToUse)
    : readingProvider (std::move (provider)),
      onClose (std::move (closeAction)),
      clock (clockToUse ? std::move (clockToUse) : Clock (highResolutionSeconds))
{
    // Not opaque, because the panel has rounded corners and shadows and whatever lies behind must
    // show through.
    setOpaque (false);

    setUpLabel (titleLabel, labelLnf, getMontserratMediumFont (50.0f));
    titleLabel.setText ("TUNER", juce::dontSendNotification);
    addAndMakeVisible (titleLabel);
    // Colours the title for the current fastMode; setFastModeHandlers colours it again once the
    // hooked mode is known.
    updateTitleColour();

    // With no hooks installed, the control reads defaultHz and its edits go nowhere.
    referenceControl.getter = [this] { return getReferenceHz ? getReferenceHz() : ReferenceControl::defaultHz; };
    referenceControl.setter = [this] (float hz) {
        if (setReferenceHz)
            setReferenceHz (hz);
    };
    addAndMakeVisible (referenceControl);

    setUpLabel (noteLabel, labelLnf, getMontserratBoldFont (96.0f));
    noteLabel.setTextColour (TunerColours::text.withAlpha ((juce::uint8) 102));
    noteLabel.setText ("-", juce::dontSendNotification);
    addAndMakeVisible (noteLabel);

    for (auto* label : { &frequencyLabel, &centsLabel })
    {
        setUpLabel (*label, labelLnf, getMontserratMediumFont (20.0f));
        label->setTextColour (TunerColours::label);
        addAndMakeVisible (*label);
    }

    // Both buttons skip keyboard focus and draw through MuteLNF, and buttonClicked tells them
    // apart.
    for (auto* button : { &closeButton, &muteButton })
    {
        button->setWantsKeyboardFocus (false);
        button->setLookAndFeel (&muteLnf);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // Mute starts on and flips on each click; setting it without notification sends nothing to the
    // listener.
    muteButton.setClickingTogglesState (true);
    muteButton.setToggleState (true, juce::dontSendNotification);
}

TunerComponent::~TunerComponent()
{
    // Detaches the panel and muteLnf from both buttons before the members are torn down.
    for (auto* button : { &closeButton, &muteButton })
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }
}

void TunerComponent::setFastModeHandlers (std::function<bool()> getter, std::function<void (bool)> setter)
{
    fastModeGetter = std::move (getter);
    fastModeSetter = std::move (setter);
    // Reads the mode from the getter at once; with no getter, fastMode keeps its value.
    if (fastModeGetter)
        fastMode = fastModeGetter();
    updateTitleColour();
}

void TunerComponent::updateTitleColour()
{
    titleLabel.setColour (juce::Label::textColourId, fastMode ? TunerColours::text : TunerColours::accent);
}

void TunerComponent::setMuteOn (bool on)
{
    // Set silently, so a state pushed in from outside does not echo back through onMuteChanged.
    muteButton.setToggleState (on, juce::dontSendNotification);
    repaint();
}

double TunerComponent::now() const
{
    return clock();
}

void TunerComponent::tick()
{
    // One time sample serves the whole tick, so every glide and the reading's default time agree.
    const auto t = now();

    // Follows a mode change made outside the panel.
    if (fastModeGetter && fastModeGetter() != fastMode)
    {
        fastMode = ! fastMode;
        updateTitleColour();
    }

    // Made once: an identifier made from its text looks the text up in JUCE's string pool.
    static const juce::Identifier muteHoverMix { muteHoverMixProperty }, muteClickFlashMix { muteClickFlashMixProperty },
        referenceHoverMix { referenceHoverMixProperty };

    // setTarget restarts the glide only when hover flips, and update returns the eased amount: 75
    // ms into a 150 ms fade from 0 to 1 gives smoothStep(0.5) = 0.5.
    muteHover.setTarget (muteButton.isMouseOver() ? 1.0f : 0.0f, t, hoverSeconds);
    setMix (muteButton, muteHoverMix, muteHover.update (t));
    // The flash that buttonClicked starts decays from 1 to 0 here, repainting only while the
    // stored number moves.
    setMix (muteButton, muteClickFlashMix, muteFlash.update (t));

    referenceHover.setTarget (referenceControl.isMouseOver() ? 1.0f : 0.0f, t, hoverSeconds);
    setMix (referenceControl, referenceHoverMix, referenceHover.update (t));
    // Repaints the control when the reference changed elsewhere and no drag is running.
    referenceControl.refresh();

    if (readingProvider)
    {
        latestReading = readingProvider();
        // A reading with a zero or negative time is stamped with this tick's time.
        if (latestReading.time <= 0.0)
            latestReading.time = t;
    }

    display.update (latestReading, t, fastMode);
    showDisplayInLabels();

    // The labels repaint themselves when their text or colour changes. The meter is repainted
    // whole while its floor fades, else only the bars whose light changed. The panel around
    // them stays as it was painted.
    if (const auto floor = TunerMeterPicture::floorOf (display); ! floor.looksLike (shownFloor))
    {
        // The floor looks different, so record it and repaint the whole meter; paintPanel then
        // redraws the cached floor under it.
        shownFloor = floor;
        repaint (meterArea);
    }
    // Repaints only the area that takeChangedBars returns, which covers the bars whose light
    // differs from what was shown.
    repaint (shownLight.takeChangedBars (TunerMeterPicture::lightOf (display), meterArea));
}

void TunerComponent::setMix (juce::Component& component, const juce::Identifier& property, float mix)
{
    // NamedValueSet::set returns true only when the value changed, so a steady mix costs no
    // repaint.
    if (component.getProperties().set (property, mix))
        component.repaint();
}

void TunerComponent::showDisplayInLabels()
{
    noteLabel.showText (display.getNoteText());
    noteLabel.setTextColour (TunerColours::text.withAlpha (display.getNoteAlpha()));

    frequencyLabel.showText (display.getFrequencyText());
    centsLabel.showText (display.getCentsText());
    // Frequency and cents share the single colour the display chooses, which differs during the
    // in-tune flash.
    for (auto* label : { &frequencyLabel, &centsLabel })
        label->setTextColour (display.getLabelColour());
}

void TunerComponent::resized()
{
    // The header row sits at y 40: title at the left, reference centred, mute ending 32 px from
    // the right edge; close sits in the top-right corner.
    const auto w = getWidth();
    titleLabel.setBounds (18, 40, 192, 40);
    referenceControl.setBounds ((w - 96) / 2, 40, 96, 40);
    muteButton.setBounds (w - 128, 40, 96, 40);
    closeButton.setBounds (w - 36, 8, 28, 28);

    const auto inner = getLocalBounds().reduced (8);
    // take hands out rows from the top of the inner height, each capped by what is left: an inner
    // height of 300 gives top 40, note 160, freq 30, meter 70 and nothing for cents.
    auto rest = inner.getHeight();
    const auto take = [&rest] (int wanted) {
        const auto taken = juce::jmin (rest, wanted);
        rest -= taken;
        return taken;
    };
    const auto top = take (40);
    const auto note = take (160);
    const auto freq = take (30);
    const auto meter = take (128);

    // With the 8 px inset counted, the frequency line starts 16 px above the end of the note row,
    // and cents 16 px above the end of the meter row.
    noteLabel.setLine ({ 8, 8 + top, inner.getWidth(), note });
    frequencyLabel.setLine ({ 8, top + note - 8, inner.getWidth(), freq });
    centsLabel.setLine ({ 8, top + note + freq + meter - 8, inner.getWidth(), juce::jmin (rest, 24) });

    // The meter spans the inner width less 20 px each side and starts 10 px above its row; on a
    // small panel it shrinks to zero size rather than going negative.
    meterArea = { inner.getX() + 20,
                  inner.getY() + top + note + freq - 10,
                  juce::jmax (0, inner.getWidth() - 40),
                  juce::jmax (0, meter - 12) };
}

void TunerComponent::paint (juce::Graphics& g)
{
    // Cached body and floor first, then the lit bars on top.
    paintPanel (g);
    shownLight.draw (g, meterArea);
}

void TunerComponent::paintPanel (juce::Graphics& g)
{
    // The panel's body and the meter's floor stay still while the readout over them moves: they
    // are drawn once per size and pixel scale into an image, which every repaint of the readout
    // copies. While the floor fades, the image's part under the meter is drawn again.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The cache is sized in physical pixels: a 400 x 300 panel at scale 2 needs an 800 x 600
    // image.
    const auto pixels = (getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
    if (pixels.isEmpty())
        return;

    // A new size or scale rebuilds the whole image; otherwise only the meter part is redrawn, and
    // only when the floor now shown differs from the one painted in.
    if (panelImage.getBounds() != pixels || panelImageScale != scale)
    {
        // The new image starts cleared to transparent.
        panelImage = juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true);
        panelImageScale = scale;
        drawIntoPanelImage (getLocalBounds());
    }
    else if (! paintedFloor.looksLike (shownFloor))
    {
        drawIntoPanelImage (meterArea);
    }

    // Scales the physical-pixel image back down to the component's size.
    g.drawImageTransformed (panelImage, juce::AffineTransform::scale ((float) getWidth() / (float) pixels.getWidth(), (float) getHeight() / (float) pixels.getHeight()));
}

void TunerComponent::drawIntoPanelImage (juce::Rectangle<int> area)
{
    // The area in image pixels, clipped to the image.
    const auto pixels = (area.toFloat() * panelImageScale).getSmallestIntegerContainer().getIntersection (panelImage.getBounds());
    // Clearing first stops the redrawn translucent parts from stacking on what was there.
    panelImage.clear (pixels);

    juce::Graphics g (panelImage);
    g.reduceClipRegion (pixels);
    // Drawing uses component coordinates, scaled up to image pixels.
    g.addTransform (juce::AffineTransform::scale (panelImageScale));

    auto style = makeDefaultPanelStyle();
    style.shadowA.offsetY = 15.0f;
    style.shadowB.offsetY = 4.0f;
    style.cornerRadius = 16.0f;
    // The whole panel is drawn but the clip limits it to the area, so a partial redraw matches the
    // pixels around it.
    drawShadowedPanel (g, getLocalBounds().toFloat(), style);

    shownFloor.draw (g, meterArea);
    // Records which floor the image now holds, for paintPanel's next comparison.
    paintedFloor = shownFloor;
}

void TunerComponent::mouseDown (const juce::MouseEvent& e)
{
    // A press whose position falls outside the panel's bounds asks for a close.
    if (! getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
        requestClose();
}

void TunerComponent::mouseUp (const juce::MouseEvent& e)
{
    // Only a release over the title toggles fast mode.
    if (! titleLabel.getBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;

    fastMode = ! fastMode;
    if (fastModeSetter)
        fastModeSetter (fastMode);
    updateTitleColour();
    repaint (titleLabel.getBounds());
}

void TunerComponent::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        requestClose();
        return;
    }

    // Any other button is mute: report its new state, then start the grey flash that tick fades
    // out over 0.15 s.
    if (onMuteChanged)
        onMuteChanged (muteButton.getToggleState());
    muteFlash.glide (1.0f, 0.0f, now(), flashSeconds);
    repaint();
}

void TunerComponent::requestClose()
{
    // Posted rather than called, so the panel is not deleted inside its own mouse or button
    // callback; the SafePointer skips the call if the panel is already gone.
    juce::MessageManager::callAsync ([panel = juce::Component::SafePointer<TunerComponent> (this)] {
        if (panel == nullptr || ! panel->onClose)
            return;

        // onClose may delete the panel, and its own copy with it.
        const auto close = panel->onClose;
        close();
    });
}

//==============================================================================
namespace
{
// Mix amounts at or below this draw nothing.
constexpr float visible = 0.0005f;
constexpr float cornerRadius = 12.0f;

/** A hover amount the owner wrote into the component's properties, else whether the mouse is over it. */
float hoverAmount (const juce::Component& component, const char* property)
{
    // A stored amount wins and is clamped to 0..1; with none stored, hover is simply on or off.
    const auto& stored = component.getProperties()[property];
    if (stored.isVoid())
        return component.isMouseOver() ? 1.0f : 0.0f;
    return juce::jlimit (0.0f, 1.0f, (float) stored);
}

void drawCentredText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> bounds)
{
    g.setFont (getMontserratMediumFont (18.0f));
    // Fits the text on one line inside a 10 px margin, squeezing it when it is too wide.
    g.drawFittedText (text, bounds.reduced (10), juce::Justification::centred, 1);
}
} // namespace

void TunerComponent::ReferenceControl::refresh()
{
    // During a drag the value belongs to the control; otherwise repaint when the outside reference
    // no longer matches the value last painted.
    if (! dragging && readGetter() != value)
        repaint();
}

float TunerComponent::ReferenceControl::readGetter() const
{
    // Clamps whatever the getter returns, so an out-of-range reference shows as the nearest limit.
    return juce::jlimit (minimumHz, maximumHz, getter ? getter() : defaultHz);
}

void TunerComponent::ReferenceControl::store (float hz)
{
    // Clamps before the setter sees it, so every stored value lies in minimumHz..maximumHz.
    value = juce::jlimit (minimumHz, maximumHz, hz);
    if (setter)
        setter (value);
    repaint();
}

void TunerComponent::ReferenceControl::paint (juce::Graphics& g)
{
    // Outside a drag, the shown value follows the getter on every paint.
    if (! dragging)
        value = readGetter();

    const auto bounds = getLocalBounds().toFloat();
    auto textColour = TunerColours::accent;

    if (dragging)
    {
        g.setColour (TunerColours::accent);
        g.fillRoundedRectangle (bounds, cornerRadius);
        textColour = juce::Colours::white;
    }
    else if (const auto hover = hoverAmount (*this, referenceHoverMixProperty); hover > visible)
    {
        // Hover tints the background at up to half the accent's alpha.
        g.setColour (TunerColours::accent.withAlpha (hover * 0.5f));
        g.fillRoundedRectangle (bounds, cornerRadius);
    }

    g.setColour (textColour);
    // Shown in whole hertz: 440.6 reads as 441.
    drawCentredText (g, "A: " + juce::String ((int) std::round (value)) + " Hz", getLocalBounds());
}

void TunerComponent::ReferenceControl::mouseDown (const juce::MouseEvent& e)
{
    // Starts from the current reference, so the drag moves from the value on screen.
    if (getter)
        value = readGetter();
    dragging = true;
    dragStartY = e.y;
    dragStartValue = value;
    repaint();
}

// Each drag event works from the drag start, not the last value, so rounding never builds up: 20
// px down gives 20 x -0.125 = -2.5, which rounds to -3 Hz.
void TunerComponent::ReferenceControl::mouseDrag (const juce::MouseEvent& e)
{
    // 8 px up is +1 Hz; std::round takes halves away from zero, in both directions alike.
    store (dragStartValue + (float) std::round ((e.y - dragStartY) * -0.125));
}

void TunerComponent::ReferenceControl::mouseUp (const juce::MouseEvent&)
{
    // Storing the final value repaints the control out of its dragging style.
    dragging = false;
    store (value);
}

void TunerComponent::ReferenceControl::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A horizontal-only wheel movement changes nothing.
    if (wheel.deltaY == 0.0f)
        return;

    // Each wheel event moves exactly 1 Hz whatever its size; during a drag the step adds to the
    // dragged value.
    const auto base = dragging ? value : readGetter();
    store (base + (wheel.deltaY > 0.0f ? 1.0f : -1.0f));
}

void TunerComponent::ReferenceControl::mouseDoubleClick (const juce::MouseEvent&)
{
    store (defaultHz);
}

//==============================================================================
void TunerComponent::LabelLNF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // As LookAndFeel_V2 draws a label that is not being edited.
    const auto font = getLabelFont (label);
    // The text area is the label bounds minus its border.
    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // Readout labels carry their own colour; other labels use their colour id.
    const auto* readout = dynamic_cast<const TunerReadoutLabel*> (&label);
    const auto colour = readout != nullptr ? readout->getTextColour() : label.findColour (juce::Label::textColourId);
    g.setColour (colour.withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    g.setFont (font);
    // Allows as many lines as the font's height fits in the area, at least one.
    g.drawFittedText (label.getText(),
                      textArea,
                      label.getJustificationType(),
                      juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

//==============================================================================
void TunerComponent::MuteLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool isButtonDown)
{
    // Red when on and grey when off; the stored hover amount blends each toward its lighter shade.
    const auto on = button.getToggleState();
    const auto base = juce::Colour (on ? 0xffc1131f : 0xff383838);
    const auto hover = juce::Colour (on ? 0xffd6361f : 0xff484848);
    const auto bounds = button.getLocalBounds().toFloat();

    g.setColour (base.interpolatedWith (hover, hoverAmount (button, muteHoverMixProperty)));
    g.fillRoundedRectangle (bounds, cornerRadius);

    const auto storedFlash = button.getProperties()[muteClickFlashMixProperty];
    // A press shows the full flash; otherwise the stored flash amount, or none when unset.
    const auto flash = juce::jmax (isButtonDown ? 1.0f : 0.0f, storedFlash.isVoid() ? 0.0f : (float) storedFlash);
    if (flash > visible)
    {
        // The flash is a grey overlay at up to 30% alpha.
        g.setColour (juce::Colour (0xff7a7a7a).withAlpha (juce::jlimit (0.0f, 1.0f, flash * 0.3f)));
        g.fillRoundedRectangle (bounds, cornerRadius);
    }
}

void TunerComponent::MuteLNF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (juce::Colours::white);
    // The label is always white, whatever the button's state.
    drawCentredText (g, button.getButtonText(), button.getLocalBounds());
}
