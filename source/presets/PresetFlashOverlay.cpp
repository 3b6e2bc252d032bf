/*
 * Runs the preset-load flash. start sets the timings and shows the overlay. Each 16 ms tick then
 * advances a whole-tick counter through a fade-in phase and a fade-out phase, setting the
 * component's alpha until the overlay hides itself.
 */
#include "presets/PresetFlashOverlay.h"

#include "ui/lookandfeel/Palette.h"

namespace huxDSP::presets
{
Controller::FlashOverlay::FlashOverlay()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    setAlpha (0.0f);
}

Controller::FlashOverlay::~FlashOverlay() = default;

void Controller::FlashOverlay::start (const Style& style)
{
    // Kept at 1 ms or more, so the divisions in timerCallback never divide by zero.
    fadeInMs = juce::jmax (1, style.flashInMs);
    fadeOutMs = juce::jmax (1, style.flashOutMs);
    peakAlpha = juce::jlimit (0.0f, 1.0f, style.flashPeakAlpha);
    phase = 0;
    ticksInPhase = 0;
    setOpacity (0.0f);
    setVisible (true);
    startTimer (16);
}

void Controller::FlashOverlay::paint (juce::Graphics& g)
{
    g.fillAll (Palette::flashFill);
}

void Controller::FlashOverlay::visibilityChanged()
{
    // Hiding the overlay from elsewhere also ends its ticks.
    if (! isVisible())
        stopTimer();
}

void Controller::FlashOverlay::timerCallback()
{
    // Example: with fadeInMs 50, the third tick gives 3/60 = 0.05 s, t reaches 1 and the fade-out
    // begins. A 300 ms fade-out then takes 18 ticks.
    const auto elapsed = (float) ++ticksInPhase / 60.0f;

    if (phase == 0)
    {
        const auto t = juce::jlimit (0.0f, 1.0f, elapsed / ((float) fadeInMs / 1000.0f));
        setOpacity (t * peakAlpha);

        if (t >= 1.0f)
        {
            phase = 1;
            ticksInPhase = 0;
        }
        return;
    }

    const auto t = juce::jlimit (0.0f, 1.0f, elapsed / ((float) fadeOutMs / 1000.0f));
    setOpacity ((1.0f - t) * peakAlpha);

    if (t >= 1.0f)
    {
        stopTimer();
        setVisible (false);
    }
}

void Controller::FlashOverlay::setOpacity (float opacity)
{
    setAlpha ((float) juce::jlimit (0, 255, juce::roundToInt (opacity * 255.0f)) / 255.0f);
    repaint();
}
} // namespace huxDSP::presets
