#include "dsp/shared/ScopedFlushDenormals.h"

#include <gtest/gtest.h>

namespace
{
/** A product below the smallest normal float: a denormal, or 0 when they are flushed. */
float tinyProduct() noexcept
{
    volatile float a = 1.0e-30f, b = 1.0e-10f;
    return a * b;
}
} // namespace

// The scope flushes denormals and gives back the mode it found, also when an outer scope
// had already set it.
TEST (ScopedFlushDenormals, FlushesWithinTheScopeAndRestoresTheModeItFound)
{
    ASSERT_NE (tinyProduct(), 0.0f) << "the test runs with denormals on";

    {
        ScopedFlushDenormals outer;
        EXPECT_EQ (tinyProduct(), 0.0f);

        {
            ScopedFlushDenormals inner;
            EXPECT_EQ (tinyProduct(), 0.0f);
        }

        EXPECT_EQ (tinyProduct(), 0.0f);
    }

    EXPECT_NE (tinyProduct(), 0.0f);
}
