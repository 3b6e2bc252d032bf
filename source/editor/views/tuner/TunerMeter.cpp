#include "editor/views/tuner/TunerMeter.h"

#include "editor/views/tuner/TunerColours.h"
#include "editor/views/tuner/TunerDisplay.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int centreBar = 25;
constexpr float barHalfWidth = 3.0f;
constexpr float widestHalfWidth = barHalfWidth * 1.3f; // the light's bar at full strength
constexpr float visible = 0.0005f;
constexpr float edgeSteps = 256.0f; // the renderer's finest step for an edge, per pixel

/** The strengths of the meter's two layers: the idle layer (grey bars with a red centre) and the
    live layer, with the light over it, that shows a signal. */
struct Layers
{
    explicit Layers (const TunerDisplay& display)
    {
        const auto active = juce::jlimit (0.0f, 1.0f, display.getActiveLevel());
        idle = 1.0f - active;
        live = display.isLost() ? active : juce::jmax (active, 0.18f);
    }

    float idle, live;
};

/** Where the bars of a meter in area lie. */
struct BarLayout
{
    explicit BarLayout (juce::Rectangle<int> area)
        : top ((float) area.getY() + 6.0f),
          height (juce::jmax ((float) area.getBottom() - 6.0f - top, 1.0f)),
          left ((float) area.getX() + 20.0f),
          step (juce::jmax ((float) area.getWidth() - 40.0f, 1.0f) / (float) (TunerMeterPicture::numBars - 1))
    {
    }

    float centreOf (int bar) const noexcept { return std::floor (left + (float) bar * step) + 0.5f; }

    /** Every pixel a fill of the bar can touch, with a pixel to spare for the edges' shading. */
    juce::Rectangle<int> boundsOf (int bar) const noexcept
    {
        const auto centre = centreOf (bar);
        return juce::Rectangle<float>::leftTopRightBottom (centre - widestHalfWidth, top, centre + widestHalfWidth, top + height)
            .getSmallestIntegerContainer()
            .expanded (1);
    }

    float top, height, left, step;
};

/** A bar: a rounded rectangle of the given half-width around centre, from the layout's top to
    its bottom, with round ends. Only its ends are drawn as a shape; the straight rows between
    them, most of the bar, are filled as a rectangle, which costs a fraction of it. */
void fillBar (juce::Graphics& g, const BarLayout& layout, float centre, float halfWidth)
{
    const auto width = juce::jmax (2.0f * halfWidth, 1.0f);
    const juce::Rectangle<float> bar (centre - width * 0.5f, layout.top, width, layout.height);
    const auto cornerRadius = juce::jmin (halfWidth, layout.height * 0.5f);

    // The rows the corners reach into, whole rows (the layout's top and bottom are whole).
    const auto endRows = (float) std::ceil (cornerRadius);
    const auto straight = bar.withTrimmedTop (endRows).withTrimmedBottom (endRows);
    if (straight.isEmpty())
    {
        g.fillRoundedRectangle (bar, cornerRadius);
        return;
    }

    for (const auto end : { bar.withHeight (endRows), bar.withTrimmedTop (bar.getHeight() - endRows) })
    {
        const juce::Graphics::ScopedSaveState saved (g);
        if (g.reduceClipRegion (end.getSmallestIntegerContainer()))
            g.fillRoundedRectangle (bar, cornerRadius);
    }
    g.fillRect (straight);
}
} // namespace

bool TunerMeterPicture::Fill::looksLike (const Fill& other) const noexcept
{
    return colour == other.colour && juce::roundToInt (halfWidth * edgeSteps) == juce::roundToInt (other.halfWidth * edgeSteps);
}

void TunerMeterPicture::Bar::add (juce::Colour colour, float halfWidth) noexcept
{
    if (colour.getAlpha() == 0 || count == (int) fills.size())
        return;
    fills[(size_t) count++] = { colour, halfWidth };
}

bool TunerMeterPicture::Bar::looksLike (const Bar& other) const noexcept
{
    return count == other.count
        && std::equal (fills.begin(), fills.begin() + count, other.fills.begin(), [] (const Fill& a, const Fill& b) { return a.looksLike (b); });
}

void TunerMeterPicture::addToAll (juce::Colour colour, float halfWidth) noexcept
{
    for (auto& bar : bars)
        bar.add (colour, halfWidth);
}

TunerMeterPicture TunerMeterPicture::floorOf (const TunerDisplay& display)
{
    using namespace TunerColours;
    const Layers layers (display);
    TunerMeterPicture picture;

    if (layers.idle > visible)
    {
        picture.addToAll (idleBar.withAlpha (layers.idle * 0.3f), barHalfWidth);
        picture.bars[centreBar].add (meterRed.withAlpha (layers.idle), barHalfWidth * 1.2f);
    }

    if (layers.live > visible)
    {
        picture.addToAll (meterBlue.withAlpha (layers.live * 0.05f), barHalfWidth);
        picture.bars[centreBar].add (meterGreen.withAlpha (layers.live * 0.05f), barHalfWidth);
    }

    return picture;
}

TunerMeterPicture TunerMeterPicture::lightOf (const TunerDisplay& display)
{
    using namespace TunerColours;
    const Layers layers (display);
    TunerMeterPicture picture;
    if (layers.live <= visible)
        return picture;

    // A narrow bell over the bars around the needle's position.
    const auto strength = (display.isLost() ? display.getBrightness() : 1.0f) * layers.live;
    const auto needle = std::isfinite (display.getNeedle()) ? display.getNeedle() : 0.0f;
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
        picture.bars[(size_t) bar].add (colour.withAlpha (alpha), barHalfWidth * (1.0f + 0.3f * weight));
    }

    if (std::abs (needle) <= 3.0f)
    {
        picture.bars[centreBar - 1].add (meterGreen.withAlpha (strength * 0.25f), barHalfWidth * 1.2f);
        picture.bars[centreBar].add (meterGreen.withAlpha (strength), barHalfWidth * 1.2f);
        picture.bars[centreBar + 1].add (meterGreen.withAlpha (strength * 0.25f), barHalfWidth * 1.2f);
    }

    return picture;
}

bool TunerMeterPicture::looksLike (const TunerMeterPicture& other) const noexcept
{
    return std::equal (bars.begin(), bars.end(), other.bars.begin(), [] (const Bar& a, const Bar& b) { return a.looksLike (b); });
}

juce::Rectangle<int> TunerMeterPicture::takeChangedBars (const TunerMeterPicture& newer, juce::Rectangle<int> area)
{
    // A bar that changes less than that keeps its fills: the picture stays what was painted.
    const BarLayout layout (area);
    juce::Rectangle<int> changed;
    for (size_t bar = 0; bar < bars.size(); ++bar)
    {
        if (bars[bar].looksLike (newer.bars[bar]))
            continue;
        bars[bar] = newer.bars[bar];
        changed = changed.getUnion (layout.boundsOf ((int) bar));
    }
    return changed;
}

void TunerMeterPicture::draw (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // The bars lie apart, so each can be painted whole, its fills bottom first.
    const BarLayout layout (area);
    if (! g.clipRegionIntersects (area))
        return;

    for (int bar = 0; bar < numBars; ++bar)
    {
        if (! g.clipRegionIntersects (layout.boundsOf (bar)))
            continue;

        const auto centre = layout.centreOf (bar);
        const auto& fills = bars[(size_t) bar];
        for (int i = 0; i < fills.count; ++i)
        {
            g.setColour (fills.fills[(size_t) i].colour);
            fillBar (g, layout, centre, fills.fills[(size_t) i].halfWidth);
        }
    }
}
