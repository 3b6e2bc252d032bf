/*
 * Tests a linear ramp: reset sets its step count from a rate and a time or from a plain count,
 * setCurrentAndTargetValue puts it at rest, and setTargetValue then starts a ramp unless the move
 * is within tolerance or settling is on. Steps are taken one at a time by getNextValue or many at
 * once by skip.
 */
#include "dsp/shared/LinearRamp.h"

#include <gtest/gtest.h>

TEST (LinearRamp, RampOfTSecondsHasFloorOfStepsAndEndsExactly)
{
    LinearRamp ramp;
    ramp.reset (48000.0, 0.023); // floor (1104.0) steps
    ramp.setCurrentAndTargetValue (0.0f);
    ramp.setTargetValue (1.0f);

    EXPECT_EQ (ramp.getStepsToTarget(), 1104);
    // Each of the first 1103 values must stay below 1, and the 1104th must be exactly 1.0f, so the
    // final step has to land on the target whatever rounding the increments collect.
    for (int i = 0; i < 1103; ++i)
        EXPECT_LT (ramp.getNextValue(), 1.0f);
    EXPECT_EQ (ramp.getNextValue(), 1.0f);
    EXPECT_FALSE (ramp.isSmoothing());
}

TEST (LinearRamp, TargetWithinToleranceStartsNoRamp)
{
    LinearRamp ramp;
    ramp.reset (100);
    ramp.setCurrentAndTargetValue (0.3f);
    ramp.setTargetValue (std::nextafter (0.3f, 1.0f));
    EXPECT_FALSE (ramp.isSmoothing());

    ramp.setTargetValue (0.31f);
    EXPECT_TRUE (ramp.isSmoothing());
}

TEST (LinearRamp, SkipLandsWhereSampleStepsLand)
{
    LinearRamp a, b;
    for (auto* r : { &a, &b })
    {
        r->reset (64);
        r->setCurrentAndTargetValue (1.0f);
        r->setTargetValue (0.0f);
    }
    for (int i = 0; i < 10; ++i)
        a.getNextValue();
    b.skip (10);
    EXPECT_NEAR (a.getCurrentValue(), b.getCurrentValue(), 1.0e-6f);
    // Skipping 1000 steps of a 64-step ramp stops at the target, and skip returns the value
    // reached.
    EXPECT_EQ (b.skip (1000), 0.0f);
}

TEST (LinearRamp, SettlingTakesNewTargetsAtOnceUntilItEnds)
{
    LinearRamp ramp;
    ramp.reset (100);
    ramp.setCurrentAndTargetValue (0.0f);

    ramp.setSettling (true);
    ramp.setTargetValue (0.8f);
    EXPECT_FALSE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getNextValue(), 0.8f);

    ramp.setSettling (false);
    ramp.setTargetValue (0.2f);
    EXPECT_TRUE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getRemainingSteps(), 100);
}
