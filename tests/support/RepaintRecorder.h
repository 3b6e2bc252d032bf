#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

/** Records every repaint asked for anywhere in a component's tree, in that component's
    coordinates, and lets each request go on as usual. Attach it to a component without a
    parent (a window, or a panel tested on its own): JUCE tells such a component's cached image
    of each repaint below it but never asks the image to paint. Message thread. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    /** A new recorder, owned by the component from then on. */
    static RepaintRecorder& attachTo (juce::Component& topLevel)
    {
        jassert (topLevel.getParentComponent() == nullptr);
        auto* recorder = new RepaintRecorder (topLevel);
        topLevel.setCachedComponentImage (recorder);
        return *recorder;
    }

    const std::vector<juce::Rectangle<int>>& getAreas() const noexcept { return areas; }
    void clear() { areas.clear(); }

    /** The pixels of all requests added up (overlaps count twice). */
    juce::int64 totalArea() const
    {
        juce::int64 total = 0;
        for (const auto& area : areas)
            total += (juce::int64) area.getWidth() * area.getHeight();
        return total;
    }

    /** Passes when every request lies inside one of the allowed rectangles; a failure names
        the first that does not. */
    ::testing::AssertionResult allWithin (std::initializer_list<juce::Rectangle<int>> allowed) const
    {
        for (const auto& area : areas)
            if (std::none_of (allowed.begin(), allowed.end(), [&area] (const auto& a) { return a.contains (area); }))
                return ::testing::AssertionFailure() << "repainted " << area.toString() << " outside the allowed areas";
        return ::testing::AssertionSuccess();
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back (owner.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}

private:
    explicit RepaintRecorder (juce::Component& topLevel)
        : owner (topLevel) {}

    juce::Component& owner;
    std::vector<juce::Rectangle<int>> areas;
};
