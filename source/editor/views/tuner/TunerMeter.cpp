#include "editor/views/tuner/TunerMeter.h"

#include "editor/views/tuner/TunerColours.h"
#include "editor/views/tuner/TunerDisplay.h"

#include <cmath>

namespace
{
constexpr int numBars = 51;
constexpr int centreBar = 25;
constexpr float barHalfWidth = 3.0f;
constexpr float visible = 0.0005f;

class BarPainter
{
public:
    BarPainter (juce::Graphics& graphics, juce::Rectangle<float> area)
        : g (graphics),
          top (area.getY() + 6.0f),
          height (juce::jmax (area.getBottom() - 6.0f - top, 1.0f)),
          left (area.getX() + 20.0f),
          step (juce::jmax (area.getWidth() - 40.0f, 1.0f) / (float) (numBars - 1))
    {
    }

    void draw (int bar, juce::Colour colour, float halfWidth) const
    {
        const auto centre = std::floor (left + (float) bar * step) + 0.5f;
        const auto width = juce::jmax (2.0f * halfWidth, 1.0f);
        g.setColour (colour);
        g.fillRoundedRectangle (centre - width * 0.5f, top, width, height, juce::jmin (halfWidth, height * 0.5f));
    }

    void drawAll (juce::Colour colour, float halfWidth) const
    {
        for (int bar = 0; bar < numBars; ++bar)
            draw (bar, colour, halfWidth);
    }

private:
    juce::Graphics& g;
    float top, height, left, step;
};
} // namespace

TunerMeterLook TunerMeterLook::of (const TunerDisplay& display)
{
    TunerMeterLook look;
    const auto active = juce::jlimit (0.0f, 1.0f, display.getActiveLevel());
    look.idle = 1.0f - active;
    look.live = display.isLost() ? active : juce::jmax (active, 0.18f);
    if (look.live <= visible)
    {
        look.live = 0.0f;
        return look;
    }

    look.strength = (display.isLost() ? display.getBrightness() : 1.0f) * look.live;
    if (look.strength > visible)
        look.needle = std::isfinite (display.getNeedle()) ? display.getNeedle() : 0.0f;
    return look;
}

bool TunerMeterLook::differsVisiblyFrom (const TunerMeterLook& other) const noexcept
{
    // A shade is 1/255 of a colour's strength; the light moves a shade's worth at about 0.005 cents.
    constexpr float shade = 0.5f / 255.0f, cents = 0.005f;
    return std::abs (idle - other.idle) > shade
        || std::abs (live - other.live) > shade
        || std::abs (strength - other.strength) > shade
        || std::abs (needle - other.needle) > cents;
}

void drawTunerMeter (juce::Graphics& g, juce::Rectangle<float> area, const TunerMeterLook& look)
{
    using namespace TunerColours;
    const BarPainter bars (g, area);

    if (look.idle > visible)
    {
        bars.drawAll (idleBar.withAlpha (look.idle * 0.3f), barHalfWidth);
        bars.draw (centreBar, meterRed.withAlpha (look.idle), barHalfWidth * 1.2f);
    }

    if (look.live <= visible)
        return;

    bars.drawAll (meterBlue.withAlpha (look.live * 0.05f), barHalfWidth);
    bars.draw (centreBar, meterGreen.withAlpha (look.live * 0.05f), barHalfWidth);

    // The light: a narrow bell over the bars around the needle's position.
    const auto strength = look.strength;
    const auto needle = look.needle;
    const auto position = juce::jlimit (0.0f, 50.0f, (needle + 50.0f) * 0.5f);
    const auto nearest = juce::jlimit (0, numBars - 1, (int) std::floor (position + 0.5f));
    const auto closeness = smoothStep (juce::jlimit (0.0f, 1.0f, 1.0f - std::abs (needle) / 4.0f));

    for (int bar = 0; bar < numBars; ++bar)
    {
        const auto offset = ((float) bar - position) / 0.65f;
        const auto weight = std::exp (-0.5f * offset * offset);
        if (weight < 0.01f)
            continue;

        auto alpha = weight * strength;
        if (std::abs (bar - nearest) == 1)
            alpha *= 0.5f;

        const auto colour = meterBlue.interpolatedWith (meterGreen, juce::jlimit (0.0f, 1.0f, weight * 1.25f * closeness));
        bars.draw (bar, colour.withAlpha (alpha), barHalfWidth * (1.0f + 0.3f * weight));
    }

    if (std::abs (needle) <= 3.0f)
    {
        bars.draw (centreBar - 1, meterGreen.withAlpha (strength * 0.25f), barHalfWidth * 1.2f);
        bars.draw (centreBar, meterGreen.withAlpha (strength), barHalfWidth * 1.2f);
        bars.draw (centreBar + 1, meterGreen.withAlpha (strength * 0.25f), barHalfWidth * 1.2f);
    }
}
