#pragma once

#include "StandaloneAlert.h"
#include "StandaloneInputLevelMeter.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce::galdren_standalone
{
class SettingsLookAndFeel;

/** The program's audio device selector inside the settings panel: driver type, output and input
    device, sample rate, a standard buffer size, a grid of output channel toggles, a grid with the
    one input channel, TEST and an input meter. Every change it applies is followed by the device
    rules (restoreAudioDeviceSetup), and the driver choice and input channel are remembered in
    the settings. Guards keep a refresh from re-triggering itself through its own combo, grid and
    device-manager changes. 612 x 480 (the channel frames end 16 px inside the right edge) until
    its parent sizes it; a refresh keeps the size it has. Message thread. */
class StyledAudioDeviceSelector : public Component,
                                  private ChangeListener
{
public:
    /** The device rules always keep exactly one input; `maxOutputs` (at least 1) limits the outputs. */
    StyledAudioDeviceSelector (AudioDeviceManager&, int maxOutputs, SettingsLookAndFeel&, PropertySet* settings);
    ~StyledAudioDeviceSelector() override;

    void paint (Graphics&) override;
    void resized() override;

    /** Re-reads everything from the device manager. */
    void refreshDeviceSelector();

    /** The RESET AUDIO action: forgets the saved set-up, the preferred driver and every
        remembered input, and applies the rules from scratch. */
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

private:
    void changeListenerCallback (ChangeBroadcaster*) override;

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
    StandaloneAlert messageBox;

    bool refreshing = false, applying = false, restoring = false;

    const Rectangle<int> outputFrame { 160, 136, 436, 144 };
    const Rectangle<int> inputFrame { 160, 328, 436, 144 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyledAudioDeviceSelector)
};
} // namespace juce::galdren_standalone
