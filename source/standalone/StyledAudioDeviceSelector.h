#pragma once

#include "StandaloneAlert.h"
#include "StandaloneInputLevelMeter.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce::galdren_standalone
{
class DeviceReconnector;
class SettingsLookAndFeel;

/** The program's audio device selector inside the settings panel: driver type, output and input
    device, sample rate, a standard buffer size, a grid of output channel toggles, a grid with the
    one input channel, TEST and an input meter. Every change it applies is followed by the device
    rules (restoreAudioDeviceSetup), and the driver choice and input channel are remembered in
    the settings. Guards keep a refresh from re-triggering itself through its own combo, grid and
    device-manager changes. 612 x 480 (the channel frames end 16 px inside the right edge) until
    its parent sizes it; a refresh keeps the size it has.

    It shows the rate and buffer size the device runs at, also when a driver changes them
    without telling (JACK's buffer size): it looks twice a second while it exists. While the
    program waits for a device that went away, it applies no device rules (they would pick
    another device) and shows the awaited set-up as not running, keeping its rows.
    Message thread. */
class StyledAudioDeviceSelector : public Component,
                                  private ChangeListener,
                                  private Value::Listener,
                                  private Timer
{
public:
    /** The device rules always keep exactly one input; `maxOutputs` (at least 1) limits the
        outputs. The reconnector, when given, tells whether a device is awaited. */
    StyledAudioDeviceSelector (AudioDeviceManager&, int maxOutputs, SettingsLookAndFeel&, PropertySet* settings, DeviceReconnector* reconnector = nullptr);
    ~StyledAudioDeviceSelector() override;

    void paint (Graphics&) override;
    void resized() override;

    /** Re-reads everything from the device manager. */
    void refreshDeviceSelector();

    /** The RESET AUDIO action: forgets the saved set-up, the preferred driver and every
        remembered input, opens the first outputs and the first input again, and applies the
        rules from scratch. */
    void resetAudioSettings();

    /** One grid of channel toggles, two columns; a toggle's state only follows the device set-up. */
    class ChannelGridContent : public Component
    {
    public:
        ChannelGridContent (SettingsLookAndFeel&, bool isInput, std::function<void (int channel, bool isInput)> onChannelClicked);

        void setChannelNames (const StringArray& names);
        void setChannelStates (const BigInteger& enabledChannels);
        void resized() override;

        OwnedArray<ToggleButton> toggles;

    private:
        void channelButtonClicked (ToggleButton&);

        SettingsLookAndFeel& lookAndFeel;
        const bool isInput;
        std::function<void (int, bool)> onChannelClicked;
    };

    Label sampleRateLabel, bufferSizeLabel, outputLabel, outputChannelsLabel, inputLabel, inputChannelLabel;
    ComboBox sampleRateBox, bufferSizeBox, outputDeviceBox, inputDeviceBox, driverBox;
    TextButton testButton;
    StandaloneInputLevelMeter inputMeter;
    Viewport outputViewport, inputViewport;
    ChannelGridContent outputChannels, inputChannels;

    static constexpr int width = 612;
    static constexpr int height = 480;

    /** Refreshes when the device's rate or buffer size differs from the one shown; a timer
        runs it twice a second. */
    void timerCallback() override;

private:
    void changeListenerCallback (ChangeBroadcaster*) override;
    void valueChanged (Value&) override;

    void applyDevicePreferences();
    void applySetup (const AudioDeviceManager::AudioDeviceSetup&);
    void deviceChosen (bool isInput);
    void driverTypeChanged();
    void channelToggled (int channel, bool isInput);
    void sampleRateOrBufferSizeChosen (bool bufferSize);
    void showOpenError (const String& text);

    void fillDriverTypes();
    void fillDeviceList (ComboBox&, bool isInput);
    void fillSampleRates();
    void fillBufferSizes();
    void refreshChannelNames();
    StringArray getDeviceNames (bool isInput) const;
    String getCurrentDeviceName (bool isInput) const;
    String getSelectedDeviceName (ComboBox&, bool isInput) const;
    StringArray getDeviceTypeNames();
    bool hasSeparateInputsAndOutputs() const;
    void styleLabel (Label&, const String& text);
    void styleComboBox (ComboBox&);

    AudioDeviceManager& deviceManager;
    const int maxOutputs;
    SettingsLookAndFeel& lookAndFeel;
    PropertySet* const settings;
    DeviceReconnector* const reconnector;
    StandaloneAlert messageBox { *this };

    bool refreshing = false, applying = false, restoring = false;
    bool waitingForDevice = false; // as of the last refresh
    int shownSampleRate = 0, shownBufferSize = 0;

    const Rectangle<int> outputFrame { 160, 136, 436, 144 };
    const Rectangle<int> inputFrame { 160, 328, 436, 144 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyledAudioDeviceSelector)
};
} // namespace juce::galdren_standalone
