// The tail the processor reports to the host covers what an impulse really rings: never shorter
// than the time the output takes to fall 60 dB below its peak, over the rack's tail settings.

#include "support/ImpulseTail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
struct RingCase
{
    std::string name;
    impulsetail::Setting setting;
};

// Lets gtest print a failing case by its name.
void PrintTo (const RingCase& ringCase, std::ostream* os)
{
    *os << ringCase.name;
}

// Turns a setting into whole hundredths for test names, which gtest allows only letters, digits
// and underscores in: 0.05 gives "5", 0.75 gives "75", 1.0 gives "100".
std::string digits (float value)
{
    return std::to_string ((int) std::lround (value * 100.0f));
}

// Builds 27 cases: every mix of two shimmer, two mix and five decay values for the reverb (20),
// the shortest reverb with full shimmer, four delay feedbacks, a delay time of 1000, and the delay
// and reverb both on.
std::vector<RingCase> ringCases()
{
    std::vector<RingCase> cases;

    for (auto shimmer : { 0.0f, 0.8f })
        for (auto mix : { 0.25f, 1.0f })
            for (auto decay : { 0.05f, 0.25f, 0.5f, 0.75f, 1.0f })
                cases.push_back ({ "ReverbDecay" + digits (decay) + "Mix" + digits (mix) + "Shimmer" + digits (shimmer),
                                   { { "reverbRackOn", 1.0f }, { "reverbRackDecay", decay }, { "reverbRackMix", mix }, { "reverbRackShimmer", shimmer } } });

    cases.push_back ({ "ReverbShortestWithFullShimmer", { { "reverbRackOn", 1.0f }, { "reverbRackDecay", 0.0f }, { "reverbRackMix", 1.0f }, { "reverbRackShimmer", 1.0f } } });

    for (auto feedback : { 0.25f, 0.5f, 0.75f, 0.9f })
        cases.push_back ({ "DelayFeedback" + digits (feedback), { { "delayRackOn", 1.0f }, { "delayRackFeedback", feedback }, { "delayRackMix", 1.0f } } });

    cases.push_back ({ "LongDelay", { { "delayRackOn", 1.0f }, { "delayRackTime", 1000.0f }, { "delayRackFeedback", 0.5f } } });
    cases.push_back ({ "DelayIntoReverb",
                       { { "delayRackOn", 1.0f }, { "delayRackFeedback", 0.75f }, { "reverbRackOn", 1.0f }, { "reverbRackDecay", 0.5f }, { "reverbRackMix", 1.0f } } });
    return cases;
}

class ReportedTail : public ::testing::TestWithParam<RingCase>
{
};
} // namespace

TEST_P (ReportedTail, IsNeverShorterThanTheRingOfAnImpulse)
{
    // The 60 is the depth below the peak, in dB, at which the ring is taken to have ended.
    const auto result = impulsetail::measure (GetParam().setting, 60.0);
    RecordProperty ("reportedSeconds", std::to_string (result.reportedSeconds));
    RecordProperty ("belowPeakSeconds", std::to_string (result.belowPeakSeconds));

    // A ring of zero length would let the next check pass with any reported tail.
    EXPECT_GT (result.belowPeakSeconds, 0.0);
    EXPECT_GE (result.reportedSeconds, result.belowPeakSeconds);
}

INSTANTIATE_TEST_SUITE_P (RackSettings, ReportedTail, ::testing::ValuesIn (ringCases()), [] (const auto& info) { return info.param.name; });
