/*
 * Tests that an InvisibleSwitch over a parent component flips the boolean tree parameter it names
 * on each click, inside one gesture, and has the parent repaint exactly the area under it. One
 * bool and one float parameter let the cases cover a bool id, a non-bool id and an id the tree
 * lacks. RepaintRecorder captures the invalidated areas without needing a window.
 */
#include "editor/views/pedals/InvisibleSwitch.h"
#include "support/ParameterActivityRecorder.h"
#include "support/ParameterTreeHost.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout pedalParameters()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ "vintage", 1 }, "Mode", false));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ "level", 1 }, "Level", 0.0f, 1.0f, 0.25f));
    return layout;
}

/** Set on a component, collects the areas repainted in it, without a window. */
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return false; }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        // Unions every invalidated rectangle, so several repaints of one area still compare equal
        // to that area.
        repainted = repainted.getUnion (area);
        return true;
    }
    void releaseResources() override {}

    juce::Rectangle<int> repainted;
};

TEST (InvisibleSwitch, FlipsABooleanParameterInOneGestureAndRepaintsItsParentsAreaUnderIt)
{
    struct Case
    {
        const char* id;
        int clicks;
        float valueAfter; // of the parameter named id, as the tree reads it
        int gestures;
    };
    // Two clicks flip vintage back to 0 in two gestures. level is a float and missing names no
    // parameter, so neither gets a gesture or a write, and level keeps its default 0.25.
    const Case cases[] = {
        { "vintage", 1, 1.0f, 1 },
        { "vintage", 2, 0.0f, 2 },
        { "level", 1, 0.25f, 0 },
        { "missing", 1, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        ParameterTreeHost host (pedalParameters());
        ParameterActivityRecorder recorder (host);

        juce::Component pedals;
        pedals.setSize (120, 90);
        pedals.setVisible (true);
        auto* recorderImage = new RepaintRecorder();
        pedals.setCachedComponentImage (recorderImage); // owned by the component

        PedalsView::InvisibleSwitch flip (host.tree, c.id);
        flip.setBounds (30, 20, 40, 30);
        pedals.addAndMakeVisible (flip);
        // Drops whatever adding the child invalidated, so only repaints caused by the clicks are
        // compared.
        recorderImage->repainted = {};

        for (int click = 0; click < c.clicks; ++click)
            flip.mouseDown (makeMouseEvent (flip, { 5.0f, 5.0f }));

        // Every case expects the repaint of the switch's area, even the cases that write nothing.
        EXPECT_EQ (recorderImage->repainted, flip.getBounds()) << c.id;
        // The missing id has no raw value, so its value check is skipped.
        if (auto* raw = host.tree.getRawParameterValue (c.id))
        {
            EXPECT_EQ (raw->load(), c.valueAfter) << c.id;
        }
        EXPECT_EQ (recorder.of (c.id).gestureBegins, c.gestures) << c.id;
        // Each gesture carries exactly one write, and every begin must have a matching end.
        EXPECT_EQ (recorder.of (c.id).writes, c.gestures) << c.id;
        EXPECT_TRUE (recorder.gesturesBalanced()) << c.id;
    }
}
} // namespace
