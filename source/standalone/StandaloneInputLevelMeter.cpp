#include "StandaloneInputLevelMeter.h"

#include <cmath>

namespace juce::galdren_standalone
{
StandaloneInputLevelMeter::StandaloneInputLevelMeter (AudioDeviceManager& manager)
    : deviceManager (manager), levelGetter (manager.getInputLevelGetter())
{
}

float StandaloneInputLevelMeter::shapeLevel (float value)
{
    return std::exp (std::log (jmax (value, 0.00001f)) / 3.0f);
}

float StandaloneInputLevelMeter::readLevel() const
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr || ! device->isOpen() || ! device->isPlaying())
        return 0.0f;
    return (float) levelGetter->getCurrentLevel();
}

void StandaloneInputLevelMeter::refresh()
{
    const auto current = readLevel();
    if (std::abs (current - level) <= 0.005f)
        return;

    // Whether the meter shows is a round trip to the window system: asked only when there is
    // something to paint, or the input events it reads would wait in the client's queue.
    if (! isShowing())
    {
        level = 0.0f;
        return;
    }

    level = current;
    repaint();
}

void StandaloneInputLevelMeter::paint (Graphics& g)
{
    getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), shapeLevel (level));
}
} // namespace juce::galdren_standalone
