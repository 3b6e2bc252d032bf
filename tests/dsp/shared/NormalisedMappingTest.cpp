/*
 * Checks mapNormalisedWithMidpoint against a table of cases. Each case maps x onto a range given
 * by its minimum, midpoint and maximum. At 0, 0.5 and 1 the expected values are those three
 * anchors. The other cases cover x outside 0 to 1, which is clamped to the ends, and ranges that
 * the function adjusts before mapping: a zero minimum, a maximum below the minimum, and a midpoint
 * outside the range.
 */
#include "dsp/shared/NormalisedMapping.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// One table row: its name becomes the test's suffix, x is the normalised input, the three anchors
// give the range, and expected is the mapped value.
struct MappingCase
{
    std::string name;
    float x, minimum, midpoint, maximum, expected;
};

class NormalisedMapping : public ::testing::TestWithParam<MappingCase>
{
};

TEST_P (NormalisedMapping, MapsOntoTheSkewedRange)
{
    const auto& c = GetParam();
    // The tolerance scales with the expected value: 1.0e-4 at 10 and 6.0e-3 at 600, so every
    // expected value must be positive.
    EXPECT_NEAR (mapNormalisedWithMidpoint (c.x, c.minimum, c.midpoint, c.maximum), c.expected, 1.0e-5f * c.expected);
}

INSTANTIATE_TEST_SUITE_P (Table, NormalisedMapping,
                          ::testing::Values (MappingCase { "Start", 0.0f, 0.1f, 3.0f, 10.0f, 0.1f },
                                             MappingCase { "Middle", 0.5f, 0.1f, 3.0f, 10.0f, 3.0f },
                                             MappingCase { "End", 1.0f, 0.1f, 3.0f, 10.0f, 10.0f },
                                             MappingCase { "BelowZeroIsStart", -1.0f, 0.1f, 3.0f, 10.0f, 0.1f },
                                             MappingCase { "AboveOneIsEnd", 2.0f, 0.1f, 3.0f, 10.0f, 10.0f },
                                             MappingCase { "ZeroMinimumBecomesFiveHundredths", 0.0f, 0.0f, 3.0f, 10.0f, 0.05f },
                                             MappingCase { "MaximumBelowMinimumIsLifted", 1.0f, 1.0f, 1.0f, 0.5f, 1.05f },
                                             MappingCase { "MidpointNearTheTopFallsBackToPlainLog", 0.5f, 0.1f, 20.0f, 10.0f, 1.0f },
                                             MappingCase { "MidpointBelowRangeIsPulledIn", 0.5f, 1.0f, 0.5f, 10.0f, 1.023293f },
                                             MappingCase { "Quarter", 0.25f, 0.1f, 3.0f, 10.0f, 1.2329447f },
                                             MappingCase { "NegligibleRangeGivesMinimum", 0.7f, 600.0f, 600.0f, 600.0f, 600.0f }),
                          [] (const auto& info) { return info.param.name; });
} // namespace
