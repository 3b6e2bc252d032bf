#pragma once

#include "processor/ProcessTick.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce::galdren_standalone
{
/** The device's input level as the look-and-feel's level meter, shaped by a cube root so that
    quiet playing still lights blocks. Reads the level on each of the process's 16 ms ticks while
    it is on screen (holding the handle keeps the device manager measuring); 0 while hidden, and
    while no device runs (the device manager keeps the last level it measured). Message thread. */
class StandaloneInputLevelMeter : public Component
{
public:
    explicit StandaloneInputLevelMeter (AudioDeviceManager&);

    void paint (Graphics&) override;

    /** The value handed to the look-and-feel for a level: its cube root, floored at 0.00001. */
    static float shapeLevel (float level);

    float getShownLevel() const noexcept { return level; }

    /** One look at the level, repainting when it moved; the tick runs it. */
    void refresh();

private:
    float readLevel() const;

    AudioDeviceManager& deviceManager;
    AudioDeviceManager::LevelMeter::Ptr levelGetter;
    float level = 0.0f;
    ProcessTick::Subscription tick { [this] { refresh(); } };
};
} // namespace juce::galdren_standalone
