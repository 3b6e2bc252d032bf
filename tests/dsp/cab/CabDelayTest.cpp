#include "dsp/cab/CabDelay.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <ostream>

// The cab delay must sound exactly as the JUCE line it stands in for: every delay (0, whole,
// fractional, the longest), changed between blocks, with blocks shorter and longer than the line.
TEST (CabDelay, MatchesJuceLinearDelayLineSampleForSample)
{
    constexpr int maximumDelay = 40;
    CabDelay line;
    line.prepare (maximumDelay);
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> reference;
    reference.setMaximumDelayInSamples (maximumDelay);
    reference.prepare ({ 48000.0, 512, 1 });

    const auto input = testsignals::sine (48000.0, 1234.0, 6000, 0.7f);
    const struct
    {
        float delay;
        int blockLength;
    } blocks[] = { { 0.0f, 7 }, { 3.0f, 64 }, { 0.0f, 100 }, { 2.37f, 13 }, { 40.0f, 50 }, { 55.0f, 9 }, { 0.0f, 130 }, { 0.5f, 1 }, { 0.0f, 3 }, { 17.25f, 300 }, { 0.0f, 45 }, { 1.0f, 41 } };

    size_t position = 0;
    for (const auto& block : blocks)
    {
        std::vector<float> ours (input.begin() + (long) position, input.begin() + (long) position + block.blockLength);
        line.setDelay (block.delay);
        line.process (ours.data(), block.blockLength);
        reference.setDelay (std::clamp (block.delay, 0.0f, (float) reference.getMaximumDelayInSamples()));

        for (int i = 0; i < block.blockLength; ++i)
        {
            reference.pushSample (0, input[position + (size_t) i]);
            ASSERT_EQ (ours[(size_t) i], reference.popSample (0)) << "delay " << block.delay << ", sample " << i;
        }

        position += (size_t) block.blockLength;
    }
}

namespace
{
struct DelayResetCase
{
    const char* name;
    int maximumDelay, playedBefore;
    std::vector<float> delays; // one a block after the reset, in turn
    int blockLength;
};

void PrintTo (const DelayResetCase& c, std::ostream* os)
{
    *os << c.name;
}

class CabDelayReset : public ::testing::TestWithParam<DelayResetCase>
{
};
} // namespace

// A reset does not clear the line: what it held counts as zeros until written again, so after
// a reset the line gives a new line's samples bit for bit, at every delay (none, whole,
// fractional, the longest, one changed per block), after a play shorter or longer than the line,
// with blocks shorter and longer than it.
TEST_P (CabDelayReset, PlaysAsANewLine)
{
    const auto& c = GetParam();
    CabDelay played, fresh;
    played.prepare (c.maximumDelay);
    fresh.prepare (c.maximumDelay);

    auto past = testsignals::noise (c.playedBefore, 3u, 0.5f);
    played.setDelay (c.delays.front());
    played.process (past.data(), (int) past.size());
    played.reset();

    const auto input = testsignals::noise (4 * c.maximumDelay + 3 * c.blockLength, 4u, 0.5f);
    auto ours = input, theirs = input;

    for (size_t position = 0, block = 0; position < input.size(); position += (size_t) c.blockLength, ++block)
    {
        const auto n = (int) std::min ((size_t) c.blockLength, input.size() - position);
        const auto delay = c.delays[block % c.delays.size()];
        played.setDelay (delay);
        fresh.setDelay (delay);
        played.process (ours.data() + position, n);
        fresh.process (theirs.data() + position, n);
    }

    EXPECT_EQ (ours, theirs);
}

INSTANTIATE_TEST_SUITE_P (CabDelay,
                          CabDelayReset,
                          ::testing::Values (DelayResetCase { "NoDelay", 40, 100, { 0.0f }, 16 },
                                             DelayResetCase { "WholeDelay", 40, 100, { 17.0f }, 16 },
                                             DelayResetCase { "FractionalDelay", 40, 100, { 2.37f }, 7 },
                                             DelayResetCase { "LongestDelay", 40, 100, { 40.0f }, 64 },
                                             DelayResetCase { "PlayShorterThanTheLine", 400, 90, { 300.5f }, 32 },
                                             DelayResetCase { "DelayChangesEachBlock", 400, 1000, { 0.0f, 250.25f, 399.0f, 1.5f, 0.0f }, 50 },
                                             DelayResetCase { "SampleBySample", 40, 100, { 39.5f, 0.25f, 12.0f }, 1 },
                                             DelayResetCase { "BlocksLongerThanTheLine", 40, 100, { 0.0f, 30.75f }, 130 }),
                          [] (const auto& info) { return std::string (info.param.name); });
