/*
 * Draws the standalone window's top banner: mute, record and settings buttons around a message
 * line, all driven by four shared Values it listens to. Each Value change reruns the updates in a
 * fixed order (mute button, record button, label, timer). A tick runs only while something
 * animates: the REC blink, the fade of REC's danger alpha, or the fade-in, hold and fade-out of a
 * saved-take message. That message takes precedence over the muted warning. A named missing device
 * hides the label, and paint draws a badge and a waiting notice in its place.
 */
#include "StandaloneBanner.h"

#include "HoverAnimator.h"
#include "StandalonePalette.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/UiClock.h"

namespace juce::galdren_standalone
{
namespace
{
// The REC dot flips on or off once every 500 ms.
constexpr int blinkMs = 500;
constexpr int fadeMs = 150;
constexpr int holdMs = 1500;
const char* const mutedWarning = "Check your audio settings before unmuting.";
const char* const noDeviceBadge = "NO AUDIO DEVICE";
constexpr int badgePadding = 12;
constexpr int badgeHeight = 24;
constexpr int badgeGap = 12;

// The elapsed fraction of durationMs since `since`, clamped to 0..1. At 75 ms into a 150 ms fade
// it gives 0.5.
float progress (uint32 since, int durationMs)
{
    return jlimit (0.0f, 1.0f, (float) UiClock::elapsedMs (since, UiClock::nowMs()) / (float) durationMs);
}
} // namespace

StandaloneContent::Banner::Banner (const Value& shouldMuteInput, const Value& isRecording, const Value& missingDevice, const Value& deviceRunning)
    : muteValue (shouldMuteInput), recordingValue (isRecording), missingDeviceValue (missingDevice), deviceRunningValue (deviceRunning)
{
    addAndMakeVisible (messageLabel);
    messageLabel.setText (mutedWarning, dontSendNotification);
    messageLabel.setFont (getMontserratBoldFont (15.0f));
    messageLabel.setColour (Label::textColourId, StandalonePalette::text);
    messageLabel.setJustificationType (Justification::centredLeft);

    for (auto* button : { &muteButton, &recordButton, &settingsButton })
    {
        addAndMakeVisible (button);
        button->setLookAndFeel (&buttonLookAndFeel);
        attachHoverAnimator (*button);
        // A click leaves the keyboard focus where it was, so the editor's keys keep working.
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
    }

    // The mute button counts as dangerous when on, REC in both states, with REC's danger alpha
    // starting full until a fade changes it.
    muteButton.getProperties().set (standaloneProperties::dangerWhenOn, true);
    recordButton.getProperties().set (standaloneProperties::dangerWhenOff, true);
    recordButton.getProperties().set (standaloneProperties::dangerWhenOn, true);
    recordButton.getProperties().set (standaloneProperties::dangerAlpha, 1.0);

    // With an onMuteChanged handler the banner only asks for the change and leaves the Value to
    // the handler. Otherwise it flips muteValue itself, which comes back through valueChanged.
    muteButton.onClick = [this] {
        if (onMuteChanged != nullptr)
            onMuteChanged (! isMuted());
        else
            muteValue = ! isMuted();
    };

    // Brings the buttons in line with the Values before the listeners are added.
    updateMuteButton();
    updateRecordButton();
    settingsButton.setButtonText ("SETTINGS");

    muteValue.addListener (this);
    recordingValue.addListener (this);
    missingDeviceValue.addListener (this);
    deviceRunningValue.addListener (this);
    updateWarningLabel();
    updateTimerState();
}

StandaloneContent::Banner::~Banner()
{
    muteValue.removeListener (this);
    recordingValue.removeListener (this);
    missingDeviceValue.removeListener (this);
    deviceRunningValue.removeListener (this);

    for (auto* button : { &muteButton, &recordButton, &settingsButton })
        button->setLookAndFeel (nullptr);
}

void StandaloneContent::Banner::parentHierarchyChanged()
{
    // REC and SETTINGS get their click handlers here, each call replacing the last. Until the
    // first hierarchy change their clicks do nothing.
    recordButton.onClick = [this] {
        if (onRecord != nullptr)
            onRecord();
    };
    settingsButton.onClick = [this] {
        if (onSettings != nullptr)
            onSettings();
    };
}

void StandaloneContent::Banner::paint (Graphics& g)
{
    g.fillAll (StandalonePalette::bannerBackground);
    g.setColour (StandalonePalette::buttonFill);
    // A 1 px line along the bottom edge.
    g.fillRect (0, getHeight() - 1, getWidth(), 1);

    paintDeviceNotice (g);
}

String StandaloneContent::Banner::getDeviceNotice() const
{
    // An empty device name gives an empty notice, and paintDeviceNotice then draws nothing.
    const auto device = missingDeviceValue.toString();
    return device.isEmpty() ? String() : "Waiting for " + device + " to return" + String (CharPointer_UTF8 ("\xe2\x80\xa6"));
}

/** In the message line: a tag in the danger colour of the buttons, lower than a button so that
    it does not read as one, then the device. */
void StandaloneContent::Banner::paintDeviceNotice (Graphics& g)
{
    const auto notice = getDeviceNotice();
    if (notice.isEmpty())
        return;

    // Lays out in the message label's bounds while the label itself is hidden. The badge is capped
    // at the label's width and centred vertically there, and the notice fills what is left after a
    // 12 px gap, with an ellipsis if it is too long.
    auto area = messageLabel.getBounds();
    const auto badgeFont = getMontserratBoldFont (13.0f);
    const auto badgeWidth = jmin (area.getWidth(), roundToInt (badgeFont.getStringWidthFloat (noDeviceBadge)) + 2 * badgePadding);
    const auto badge = area.removeFromLeft (badgeWidth).withSizeKeepingCentre (badgeWidth, badgeHeight);

    g.setColour (StandalonePalette::danger);
    g.fillRoundedRectangle (badge.toFloat(), (float) badgeHeight * 0.5f);
    g.setColour (Colours::white);
    g.setFont (badgeFont);
    g.drawText (noDeviceBadge, badge, Justification::centred, false);

    area.removeFromLeft (badgeGap);
    g.setColour (StandalonePalette::text);
    g.setFont (getMontserratBoldFont (15.0f));
    g.drawText (notice, area, Justification::centredLeft, true);
}

void StandaloneContent::Banner::paintOverChildren (Graphics& g)
{
    // The dot is drawn only while REC is visible and toggled on, that is, while a take runs.
    if (! recordButton.isVisible() || ! recordButton.getToggleState())
        return;

    const auto x = (float) recordButton.getX();
    const auto centreY = (float) recordButton.getY() + (float) recordButton.getHeight() * 0.5f;

    g.setColour (Colours::white.withAlpha (0.9f));
    // A 12 px ring 22 px inside REC's left edge, filled with a 9 px dot while indicatorOn is set.
    g.drawEllipse (x + 22.0f, centreY - 6.0f, 12.0f, 12.0f, 1.0f);
    if (indicatorOn)
        g.fillEllipse (x + 23.5f, centreY - 4.5f, 9.0f, 9.0f);
}

void StandaloneContent::Banner::resized()
{
    // Centres a 50 px row. A 60 px banner puts the buttons at y 13, and any height up to 51 puts
    // them at y 8.
    const auto offset = (getHeight() - 50) / 2;
    const auto y = offset <= 0 ? 8 : offset + 8;

    muteButton.setBounds (16, y, 112, 32);
    settingsButton.setBounds (getWidth() - 128, y, 112, 32);
    // REC sits 8 px left of SETTINGS, and the message line fills the space between MUTE and REC
    // with 8 px at each side.
    recordButton.setBounds (settingsButton.getX() - 120, y, 112, 32);
    messageLabel.setBounds (muteButton.getRight() + 8, y, jmax (0, recordButton.getX() - muteButton.getRight() - 16), 32);
}

void StandaloneContent::Banner::updateMuteButton()
{
    const auto muted = isMuted();

    // REC's danger colours show only while a take can start.
    if (const auto danger = muted || ! isDeviceRunning() ? 0.0f : 1.0f; danger != dangerTo)
    {
        // A fade starts from the alpha reached so far, so a change mid-fade turns back from there.
        // An unchanged target leaves a running fade alone.
        dangerFrom = dangerAlpha;
        dangerTo = danger;
        dangerFadeStart = UiClock::nowMs();
        dangerFading = true;
    }

    muteButton.setToggleState (muted, dontSendNotification);
    muteButton.setButtonText (muted ? "MUTED" : "LIVE");
    // Unavailable while muted, or while the device is stopped and no take runs, so a running
    // take's STOP is never marked unavailable.
    recordButton.getProperties().set (standaloneProperties::unavailable, muted || (! isDeviceRunning() && ! isTakeRunning()));

    for (auto* button : { &muteButton, &recordButton, &settingsButton })
        button->repaint();
}

void StandaloneContent::Banner::updateRecordButton()
{
    const auto recording = isTakeRunning();

    recordButton.setToggleState (recording, dontSendNotification);
    recordButton.setButtonText (recording ? "STOP" : "REC");
    // Each update lights the dot at once when a take starts, and the blink goes on from there.
    indicatorOn = recording;
    recordButton.repaint();

    settingsButton.setEnabled (! recording);
    settingsButton.repaint();
    repaint();
}

void StandaloneContent::Banner::updateWarningLabel()
{
    // The first matching case wins: a missing device hides the label, then a saved-take message
    // shows at its current alpha, then an unmuted state hides it, else the muted warning shows.
    if (missingDeviceValue.toString().isNotEmpty())
    {
        messageLabel.setVisible (false);
    }
    else if (messagePhase != 0)
    {
        messageLabel.setText (savedMessage, dontSendNotification);
        messageLabel.setAlpha (messageAlpha);
        messageLabel.setVisible (messageAlpha > 0.0f);
    }
    else if (! isMuted())
    {
        messageLabel.setVisible (false);
        messageLabel.setAlpha (0.0f);
    }
    else
    {
        messageLabel.setText (mutedWarning, dontSendNotification);
        messageLabel.setAlpha (1.0f);
        messageLabel.setVisible (true);
    }
}

void StandaloneContent::Banner::showRecordingSaved (int takeNumber)
{
    // Calling this again while a message shows restarts it at phase 1 with alpha 0.
    savedMessage = "Rec " + String (takeNumber) + " DI + Amp saved successfully.";
    messagePhase = 1;
    phaseStart = UiClock::nowMs();
    messageAlpha = 0.0f;
    messageLabel.setText (savedMessage, dontSendNotification);
    messageLabel.setAlpha (0.0f);
    messageLabel.setVisible (true);
    updateWarningLabel();
    updateTimerState();
}

void StandaloneContent::Banner::valueChanged (Value&)
{
    updateMuteButton();
    updateRecordButton();
    updateWarningLabel();
    updateTimerState();
}

void StandaloneContent::Banner::updateTimerState()
{
    if (messagePhase != 0 || isTakeRunning() || dangerFading)
    {
        // The tick is made once while anything animates and dropped as soon as nothing does.
        if (! tick.has_value())
            tick.emplace ([this] { step(); });
    }
    else
    {
        tick.reset();
    }
}

void StandaloneContent::Banner::step()
{
    const auto now = UiClock::nowMs();
    auto changed = false;

    if (isTakeRunning())
    {
        // Flips the dot once at least 500 ms have passed since the last flip.
        if (UiClock::elapsedMs (lastBlink, now) >= blinkMs)
        {
            lastBlink = now;
            indicatorOn = ! indicatorOn;
            changed = true;
        }
    }
    else if (indicatorOn)
    {
        indicatorOn = false;
        changed = true;
    }

    if (dangerFading)
    {
        // A linear fade over 150 ms: going from 0 to 1, at 75 ms the alpha is 0.5.
        const auto t = progress (dangerFadeStart, fadeMs);
        dangerAlpha = dangerFrom + (dangerTo - dangerFrom) * t;
        recordButton.getProperties().set (standaloneProperties::dangerAlpha, (double) dangerAlpha);
        recordButton.repaint();
        if (t >= 1.0f)
        {
            dangerFading = false;
            changed = true;
        }
    }

    if (messagePhase != 0)
    {
        // The phases are: 1 fades in over 150 ms, 2 holds for 1500 ms, and 3 fades out over 150
        // ms. Each phase restarts phaseStart at now, so a late tick does not shorten the next
        // phase.
        const auto elapsed = UiClock::elapsedMs (phaseStart, now);

        if (messagePhase == 1)
        {
            messageAlpha = progress (phaseStart, fadeMs);
            if (elapsed >= fadeMs)
            {
                messagePhase = 2;
                messageAlpha = 1.0f;
                phaseStart = now;
            }
        }
        else if (messagePhase == 2)
        {
            messageAlpha = 1.0f;
            if (elapsed >= holdMs)
            {
                messagePhase = 3;
                phaseStart = now;
            }
        }
        else
        {
            messageAlpha = 1.0f - progress (phaseStart, fadeMs);
            if (elapsed >= fadeMs)
            {
                messagePhase = 0;
                messageAlpha = 0.0f;
            }
        }

        changed = true;
        updateWarningLabel();
    }

    // Drops the tick once the blink, the fade and the message have all ended.
    updateTimerState();
    if (changed)
        repaint();
}
} // namespace juce::galdren_standalone
