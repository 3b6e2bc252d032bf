#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce::galdren_standalone
{
/** The device's input level as the look-and-feel's level meter, shaped by a cube root so that
    quiet playing still lights blocks. Reads the level every 50 ms while it is on screen (holding
    the handle keeps the device manager measuring); 0 while hidden. Message thread. */
class StandaloneInputLevelMeter : public Component,
                                  private Timer
{
public:
    explicit StandaloneInputLevelMeter (AudioDeviceManager&);

    void paint (Graphics&) override;

    /** The value handed to the look-and-feel for a level: its cube root, floored at 0.00001. */
    static float shapeLevel (float level);

    float getShownLevel() const noexcept { return level; }

    void timerCallback() override;

private:
    AudioDeviceManager::LevelMeter::Ptr levelGetter;
    float level = 0.0f;
};
} // namespace juce::galdren_standalone
