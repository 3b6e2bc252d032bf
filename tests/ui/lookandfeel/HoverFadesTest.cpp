/*
 * Steps the global hover fades by fixed ticks and reads each component's amount: an unregistered
 * component reads the fallback passed in, a registered one starts at 0 and moves linearly towards
 * its target at one full fade per 150 ms, a disabled parent pins a child to 0, and with the real
 * mouse the fixture checks how registration decides whether a child's hover counts for its parent.
 */
#include "support/RealMouse.h"
#include "ui/lookandfeel/HoverFades.h"

#include <gtest/gtest.h>

namespace
{
void stepTimes (int count, float dtSeconds)
{
    for (int i = 0; i < count; ++i)
        stepHoverFades (dtSeconds);
}

TEST (HoverFades, UnregisteredComponentReadsItsFallback)
{
    juce::Component component;
    EXPECT_EQ (getHoverAmount (component, true), 1.0f);
    EXPECT_EQ (getHoverAmount (component, false), 0.0f);
}

TEST (HoverFades, ForcedHoverRisesAndFallsInAFullFadeOfTicks)
{
    struct Case
    {
        const char* label;
        float dt;
        int stepsToFull;
        float afterNineSteps;
    };
    // At 16 ms ticks nine steps cover 144 ms, 0.96 of the 150 ms fade, and the tenth step
    // overshoots and is clamped to 1.
    const Case cases[] = {
        { "60 Hz ticks", 1.0f / 60.0f, 9, 1.0f },
        { "16 ms ticks", 0.016f, 10, 0.96f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::Component component;
        registerHover (component, false);
        // Reading with a fallback of 1 tells a registered component from an unregistered one.
        EXPECT_EQ (getHoverAmount (component, true), 0.0f) << "registered components start at rest";

        setHoverForced (component, true);
        stepTimes (9, c.dt);
        EXPECT_NEAR (getHoverAmount (component, false), c.afterNineSteps, 1e-5f);
        stepTimes (c.stepsToFull - 9, c.dt);
        EXPECT_EQ (getHoverAmount (component, false), 1.0f);
        stepTimes (5, c.dt);
        EXPECT_EQ (getHoverAmount (component, false), 1.0f) << "stops at the target";

        setHoverForced (component, false);
        stepTimes (c.stepsToFull, c.dt);
        EXPECT_EQ (getHoverAmount (component, true), 0.0f);
    }
}

TEST (HoverFades, DisabledParentHoldsAForcedComponentAtZero)
{
    juce::Component parent, child;
    parent.addAndMakeVisible (child);
    setHoverForced (child, true);
    stepTimes (10, 1.0f / 60.0f);
    ASSERT_EQ (getHoverAmount (child, false), 1.0f);

    parent.setEnabled (false);
    stepTimes (10, 1.0f / 60.0f);
    EXPECT_EQ (getHoverAmount (child, true), 0.0f);
}

/** A small window on the test display holding one child; the real mouse rests on the child. */
class HoverUnderTheRealMouse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The child spans 20 to 80 in both axes of the window, so the mouse at (30, 30) on the
        // child lies inside it, and (150, 100) on the window lies outside it.
        window.setBounds (100, 100, 200, 120);
        child.setBounds (20, 20, 60, 60);
        window.addAndMakeVisible (child);
        window.setAlwaysOnTop (true);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        ASSERT_TRUE (moveRealMouseTo (child, { 30, 30 }));
    }

    juce::Component window, child;
};

TEST_F (HoverUnderTheRealMouse, RisesWhileTheMouseRestsAndFallsWhenItLeaves)
{
    registerHover (child, false);
    stepTimes (9, 1.0f / 60.0f);
    EXPECT_EQ (getHoverAmount (child, false), 1.0f);

    ASSERT_TRUE (moveRealMouseTo (window, { 150, 100 }));
    stepTimes (9, 1.0f / 60.0f);
    EXPECT_EQ (getHoverAmount (child, true), 0.0f);
}

TEST_F (HoverUnderTheRealMouse, ParentCountsTheMouseOverAChildOnlyWithItsFirstIncludeChildren)
{
    registerHover (window, false);
    registerHover (window, true); // changes nothing
    registerHover (child, false);
    stepTimes (9, 1.0f / 60.0f);
    EXPECT_EQ (getHoverAmount (window, true), 0.0f);
    EXPECT_EQ (getHoverAmount (child, false), 1.0f);
}

TEST_F (HoverUnderTheRealMouse, ForcedRegistrationIncludesChildren)
{
    // Forcing registers the window as counting its children; the registration outlives the force,
    // so after unforcing, the real mouse over the child keeps the window at 1.
    setHoverForced (window, true);
    setHoverForced (window, false);
    stepTimes (9, 1.0f / 60.0f);
    EXPECT_EQ (getHoverAmount (window, false), 1.0f) << "the mouse over the child counts";
}
} // namespace
