#pragma once

#include "SettingsLookAndFeel.h"
#include "StyledAudioDeviceSelector.h"

namespace juce::galdren_standalone
{
class HuxStandalonePluginHolder;

/** The audio settings card: header texts, the device selector and a footer with the input mute
    toggle, RESET AUDIO and CLOSE. 644 wide, at least 608 high, growing with the selector.
    Message thread. */
class StandaloneSettingsComponent : public Component,
                                    private Value::Listener
{
public:
    StandaloneSettingsComponent (HuxStandalonePluginHolder&, AudioDeviceManager&, int maxOutputs);
    ~StandaloneSettingsComponent() override;

    std::function<void()> onClose;

    void paint (Graphics&) override;
    void resized() override;
    void childBoundsChanged (Component*) override;

    SettingsLookAndFeel lookAndFeel;
    StyledAudioDeviceSelector selector;
    Label headerLabel, titleLabel;
    TextButton muteToggle, resetButton, closeButton;

    static constexpr int width = StyledAudioDeviceSelector::width + 32;
    static constexpr int minimumHeight = 608;

private:
    void valueChanged (Value&) override;
    void updateMuteToggle();
    int wantedHeight() const;

    HuxStandalonePluginHolder& holder;
    Value muteValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneSettingsComponent)
};

/** The dimmed layer over the whole window content that holds the settings card in its centre.
    A release outside the card of a press that began on the dimmed area, or Escape, dismisses it. */
class StandaloneSettingsHost : public Component
{
public:
    StandaloneSettingsHost (std::unique_ptr<StandaloneSettingsComponent>, std::function<void()> onDismiss);

    void mouseUp (const MouseEvent&) override;
    void paint (Graphics&) override;
    bool keyPressed (const KeyPress&) override;
    void resized() override;

    StandaloneSettingsComponent& getPanel() noexcept { return *panel; }

private:
    std::unique_ptr<StandaloneSettingsComponent> panel;
    std::function<void()> onDismiss;
};

std::unique_ptr<StandaloneSettingsHost> makeSettingsHost (std::unique_ptr<StandaloneSettingsComponent>, std::function<void()> onDismiss);
} // namespace juce::galdren_standalone
