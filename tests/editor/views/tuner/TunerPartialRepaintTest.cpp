#include "editor/views/tuner/TunerComponent.h"
#include "support/PixelChecks.h"
#include "support/RepaintRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double tickSeconds = 0.016;
constexpr int panelWidth = 608, panelHeight = 400;

/** What a window shows behind the see-through panel: a gradient crossed by light stripes, so
    that a wrongly blended or missed pixel shows. */
juce::Image makeBackdrop (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a4020), 0.0f, 0.0f, juce::Colour (0xff205080), (float) width, (float) height, false));
    g.fillAll();
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    for (int x = 0; x < width; x += 37)
        g.drawLine ((float) x, 0.0f, (float) x + 200.0f, (float) height, 3.0f);
    return image;
}

/** The panel as a window shows it at a pixel scale: the window paints every area the panel
    asks to repaint on its own, over the backdrop, and keeps the other pixels as they were. */
class TunerPartialRepaint : public ::testing::TestWithParam<float>
{
protected:
    void SetUp() override
    {
        panel.setSize (panelWidth, panelHeight);
        panel.setVisible (true);
        shown = makeBackdrop (pixels (panelWidth), pixels (panelHeight));
        paintAreas ({ panel.getLocalBounds() });
        recorder.clear();
    }

    int pixels (int points) const { return juce::roundToInt ((float) points * scale); }

    void paintAreas (const std::vector<juce::Rectangle<int>>& areas)
    {
        for (const auto& area : areas)
        {
            juce::Graphics g (shown);
            const auto target = (area.toFloat() * scale).getSmallestIntegerContainer();
            g.reduceClipRegion (target);
            g.drawImageAt (backdrop, 0, 0);
            g.addTransform (juce::AffineTransform::scale (scale));
            panel.paintEntireComponent (g, true);
        }
    }

    juce::Image paintWhole()
    {
        auto image = backdrop.createCopy();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        panel.paintEntireComponent (g, true);
        return image;
    }

    /** One tick, painting only the areas asked for since the last; then the window must show what a paint
        of the whole panel shows. */
    void tick (const char* phase)
    {
        now += tickSeconds;
        panel.tick();
        paintAreas (recorder.getAreas());
        recorder.clear();
        ASSERT_TRUE (imagesMatch (shown, paintWhole())) << phase << ", " << (now - start) << " s in";
    }

    void play (float cents, float frequency, int midiNote)
    {
        next = {};
        next.valid = true;
        next.cents = cents;
        next.frequency = frequency;
        next.midiNote = midiNote;
    }

    const float scale = GetParam();
    const double start = 1000.0;
    double now = start;
    TunerComponent::Reading next;
    TunerComponent panel {
        [this] {
            auto reading = next;
            reading.time = now;
            return reading;
        },
        {},
        [this] { return now; }
    };
    RepaintRecorder& recorder = RepaintRecorder::attachTo (panel);
    const juce::Image backdrop = makeBackdrop (pixels (panelWidth), pixels (panelHeight));
    juce::Image shown;
};

// Every change of the readout: the idle meter, a note's attack with the labels' in-tune flash,
// notes changing mid-fade, a light gliding across the meter and held past its end, a riff's
// jittering readings, the signal fading out, and both modes.
TEST_P (TunerPartialRepaint, ShowsWhatAPaintOfTheWholePanelShows)
{
    const struct
    {
        const char* phase;
        std::function<void (int)> input; // given the tick's number within the phase
        double seconds;
    } phases[] = {
        { "idle", [this] (int) { next = {}; }, 0.3 },
        { "attack in tune", [this] (int) { play (0.0f, 440.0f, 69); }, 0.8 },
        { "a new note while the old fades", [this] (int) { play (-10.3f, 110.2f, 45); }, 0.06 },
        { "another note mid-fade", [this] (int) { play (23.4f, 331.0f, 64); }, 0.5 },
        { "gliding", [this] (int n) { play (-40.0f + 1.3f * (float) n, 200.0f + 0.7f * (float) n, 55); }, 1.0 },
        { "past the meter's end", [this] (int) { play (60.0f, 200.0f, 55); }, 0.6 },
        { "a riff", [this] (int n) {
              const int notes[] = { 40, 52, 59, 64, 55, 43, 45, 57, 47, 62 };
              const auto note = notes[(n / 15) % 10];
              play ((float) (((n / 15) * 7919) % 41 - 20) + 0.3f * (float) ((n * 31) % 7 - 3),
                    440.0f * std::pow (2.0f, (float) (note - 69) / 12.0f),
                    note);
              if (n % 15 == 14)
                  next.valid = false;
          },
          2.0 },
        { "lost", [this] (int) { next = {}; }, 0.8 },
        { "normal mode", [this] (int n) {
              panel.setFastModeHandlers ([] { return false; }, {});
              play (-2.2f + 0.1f * (float) n, 82.0f, 40);
          },
          0.6 },
    };

    for (const auto& phase : phases)
    {
        int n = 0;
        const auto end = now + phase.seconds;
        while (now < end && ! HasFatalFailure())
        {
            phase.input (n++);
            tick (phase.phase);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (PixelScales, TunerPartialRepaint, ::testing::Values (1.0f, 2.0f), [] (const auto& info) {
    return "Scale" + std::to_string ((int) info.param);
});
} // namespace
