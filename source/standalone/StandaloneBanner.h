#pragma once

#include "ButtonLookAndFeel.h"
#include "StandaloneContent.h"
#include "processor/ProcessTick.h"

#include <optional>

namespace juce::galdren_standalone
{
/** The 49-pixel bar above the editor: the input mute switch (LIVE/MUTED), REC/STOP with a
    blinking record indicator, SETTINGS and a message line that warns while the input is muted
    and announces each saved take. While the audio device is missing, the message line shows
    the notice "NO AUDIO DEVICE" with the awaited device instead. While the input is muted or no
    device runs, REC looks unavailable (as when disabled), though a click still reaches it, so
    that pressing it explains why. It shows the holder's mute, recording, missing-device and device-running values and
    reports clicks through its three callbacks; it changes no audio state itself.

    It steps on the process's 16 ms tick, to which it subscribes only while the indicator blinks,
    the REC button's danger colours fade (150 ms) or a saved message shows (150 ms in, 1500 ms
    held, 150 ms out), on the UI clock. Message thread. */
class StandaloneContent::Banner : public Component,
                                  private Value::Listener
{
public:
    /** `missingDevice` names the awaited device ("name (driver)"), empty while none is;
        `deviceRunning` tells whether a device runs (without it, REC always looks available). */
    Banner (const Value& shouldMuteInput, const Value& isRecording, const Value& missingDevice, const Value& deviceRunning = Value (var (true)));
    ~Banner() override;

    std::function<void()> onSettings, onRecord;
    std::function<void (bool muted)> onMuteChanged;

    void showRecordingSaved (int takeNumber);

    /** The text beside the notice while the device is missing, else empty. */
    String getDeviceNotice() const;

    void parentHierarchyChanged() override;
    void paint (Graphics&) override;
    void paintOverChildren (Graphics&) override;
    void resized() override;

    /** One step of the animations; the tick runs it while anything moves. */
    void step();
    bool isAnimating() const noexcept { return tick.has_value(); }

    TextButton muteButton, recordButton, settingsButton;
    Label messageLabel;

    static constexpr int height = 49;

private:
    void valueChanged (Value&) override;
    void updateMuteButton();
    void updateRecordButton();
    void updateWarningLabel();
    void updateTimerState();

    bool isMuted() const { return (bool) muteValue.getValue(); }
    bool isTakeRunning() const { return (bool) recordingValue.getValue(); }
    bool isDeviceRunning() const { return (bool) deviceRunningValue.getValue(); }
    void paintDeviceNotice (Graphics&);

    ButtonLookAndFeel buttonLookAndFeel;
    Value muteValue, recordingValue, missingDeviceValue, deviceRunningValue;

    String savedMessage;
    int messagePhase = 0; // 0 none, 1 fading in, 2 holding, 3 fading out
    float messageAlpha = 0.0f;
    uint32 phaseStart = 0;

    bool indicatorOn = false;
    uint32 lastBlink = 0;

    float dangerAlpha = 1.0f, dangerFrom = 1.0f, dangerTo = 1.0f;
    uint32 dangerFadeStart = 0;
    bool dangerFading = false;

    std::optional<ProcessTick::Subscription> tick;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Banner)
};
} // namespace juce::galdren_standalone
