#include "dsp/shared/LastInputs.h"

#include <gtest/gtest.h>

#include <limits>

// Compared bit for bit, a value comes out the same for the same inputs: -0 is another input than
// 0, and the same NaN the same one.
TEST (LastInputs, ExactInputsChangeWithAnyBit)
{
    LastInputs<2> inputs;
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (inputs.changed ({ 1.0f, nan }));
    EXPECT_FALSE (inputs.changed ({ 1.0f, nan }));
    EXPECT_TRUE (inputs.changed ({ 1.0f, 0.0f }));
    EXPECT_TRUE (inputs.changed ({ 1.0f, -0.0f }));
    EXPECT_TRUE (inputs.changed ({ std::nextafter (1.0f, 2.0f), -0.0f }));

    inputs.invalidate();
    EXPECT_TRUE (inputs.changed ({ std::nextafter (1.0f, 2.0f), -0.0f }));
}

// Within a tolerance, inputs stand until one has moved beyond it from where the work was last
// done; a NaN never stands.
TEST (LastInputs, InputsWithinATolerance)
{
    LastInputs<1> inputs { 4.0f };
    EXPECT_TRUE (inputs.changed ({ 100.0f }));
    EXPECT_FALSE (inputs.changed ({ 104.0f }));
    EXPECT_FALSE (inputs.changed ({ 97.0f }));
    EXPECT_TRUE (inputs.changed ({ 95.5f }));
    EXPECT_FALSE (inputs.changed ({ 99.5f }));
    EXPECT_TRUE (inputs.changed ({ std::numeric_limits<float>::quiet_NaN() }));
    EXPECT_TRUE (inputs.changed ({ std::numeric_limits<float>::quiet_NaN() }));

    DesignInputs<2> design;
    EXPECT_TRUE (design.changed ({ 1000.0f, 0.7f }));
    EXPECT_FALSE (design.changed ({ 1000.0f, 0.70005f }));
    EXPECT_TRUE (design.changed ({ 1000.0f, 0.7002f }));
    design.invalidate();
    EXPECT_TRUE (design.changed ({ 1000.0f, 0.7002f }));
}
