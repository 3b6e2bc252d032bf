#pragma once

#include "presets/PresetController.h"

namespace huxDSP::presets
{
/** A soft glow laid over the preset bar's display button after a preset load: it fades in to
    its peak opacity and out again, counting fixed 1/60 s steps on a 16 ms timer (so the flash
    takes as many ticks whatever the real interval). The opacity is the component's alpha,
    quantised to 1/255. It takes no clicks and hides itself when done. Message thread.
*/
class Controller::FlashOverlay : public juce::Component,
                                 public juce::Timer
{
public:
    FlashOverlay();
    ~FlashOverlay() override;

    /** Restarts the flash from transparent with the style's timings and peak, and shows it. */
    void start (const Style& style);

    void paint (juce::Graphics&) override;
    void visibilityChanged() override;
    void timerCallback() override;

private:
    void setOpacity (float opacity);

    int fadeInMs = 50;
    int fadeOutMs = 300;
    int phase = 0;        // 0 fading in, 1 fading out
    int ticksInPhase = 0; // elapsed time in 1/60 s steps, counted whole so that no rounding adds a tick
    float peakAlpha = 0.4f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlashOverlay)
};
} // namespace huxDSP::presets
