/*
 * Checks that DualChorus, driving two lanes at once, gives the same samples as two separate mono
 * juce::dsp::Chorus<float> instances, down to every bit. Each case is a script of Change entries.
 * For each entry the test resets both sides if the entry asks for it, applies the entry's per-lane
 * settings to both, then renders up to the next entry's start sample. The pair and the reference
 * are cut into blocks by two different BlockSizes cycles, so matching outputs show that block
 * boundaries do not change the result.
 */
#include "dsp/rack/DualChorus.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cstring>

// Each lane of the pair stands in for a mono juce::dsp::Chorus<float>: every sample must carry
// the same bits, whatever the rate, the settings and their changes mid-stream (ramps included),
// a reset, and however the stream is cut into blocks on either side.
namespace
{
struct LaneSettings
{
    // The fields are handed to the five setters in this order: rate, depth, centre delay in
    // milliseconds, feedback, mix.
    float rate, depth, centreMs, feedback, mix;
};

/** From sample `at` on, the lanes take these settings; a reset comes first when asked. */
struct Change
{
    // The span this change governs runs from here to the next change's at, or to totalSamples for
    // the last change. An at that does not rise above the previous one leaves that span empty.
    int at;
    std::array<LaneSettings, 2> lanes;
    bool reset = false;
};

struct ChorusCase
{
    std::string name;
    double sampleRate;
    std::vector<Change> changes;
};

// Passed to both prepare calls. The largest size in either block cycle is 512, and the clipping to
// the span end only shrinks blocks, so no process call goes past it.
constexpr int maximumBlock = 512;
constexpr int totalSamples = 24000;

// Sets one mono reference chorus in the same setter order as the lane overload below, so both
// sides see the same sequence of changes.
template <typename Chorus>
void apply (Chorus& chorus, const LaneSettings& s)
{
    chorus.setRate (s.rate);
    chorus.setDepth (s.depth);
    chorus.setCentreDelay (s.centreMs);
    chorus.setFeedback (s.feedback);
    chorus.setMix (s.mix);
}

void apply (DualChorus& chorus, int lane, const LaneSettings& s)
{
    chorus.setRate (lane, s.rate);
    chorus.setDepth (lane, s.depth);
    chorus.setCentreDelay (lane, s.centreMs);
    chorus.setFeedback (lane, s.feedback);
    chorus.setMix (lane, s.mix);
}

/** Block sizes from 1 to maximumBlock, taken in turn. */
class BlockSizes
{
public:
    // The cycle must not be empty, because next() takes the index modulo its size.
    explicit BlockSizes (std::vector<int> cycle) : sizes (std::move (cycle)) {}
    // The index keeps growing and the modulo wraps it. With the ten-entry cycle, the eleventh call
    // returns sizes[0] again.
    int next() { return sizes[index++ % sizes.size()]; }

private:
    std::vector<int> sizes;
    size_t index = 0;
};

class DualChorusMatchesJuce : public ::testing::TestWithParam<ChorusCase>
{
};
} // namespace

TEST_P (DualChorusMatchesJuce, SampleForSampleInEveryLane)
{
    const auto& param = GetParam();
    // The two lanes get different noise, so a mix-up of lanes inside the pair would fail the
    // comparison.
    const std::array<std::vector<float>, 2> input { testsignals::noise (totalSamples, 3u, 0.7f), testsignals::noise (totalSamples, 4u, 0.7f) };
    // The pair reads from input and writes into ours. Each reference chorus processes its copy in
    // theirs in place.
    auto ours = input, theirs = input;

    DualChorus pair;
    std::array<juce::dsp::Chorus<float>, 2> reference;
    // The two cycles differ in length and content, so the pair's block edges and the reference's
    // block edges rarely line up.
    BlockSizes ourBlocks ({ 1, 512, 37, 128, 3, 300, 64, 511, 2, 200 });
    BlockSizes theirBlocks ({ 128, 7, 512, 1, 255, 96, 400, 13 });

    pair.prepare (param.sampleRate, maximumBlock);
    for (auto& chorus : reference)
        chorus.prepare ({ param.sampleRate, maximumBlock, 1 });

    for (size_t c = 0; c < param.changes.size(); ++c)
    {
        const auto& change = param.changes[c];

        // Both sides reset before the new settings are applied, so after a reset each chorus
        // starts from the settings of this change.
        if (change.reset)
        {
            pair.reset();
            for (auto& chorus : reference)
                chorus.reset();
        }

        for (int lane = 0; lane < 2; ++lane)
        {
            apply (pair, lane, change.lanes[(size_t) lane]);
            apply (reference[(size_t) lane], change.lanes[(size_t) lane]);
        }

        const auto end = c + 1 < param.changes.size() ? param.changes[c + 1].at : totalSamples;

        for (int start = change.at; start < end;)
        {
            // A block is clipped so it never crosses into the next change. The cycle still
            // advances, so the next span begins with the following size.
            const auto n = std::min (ourBlocks.next(), end - start);
            pair.process ({ input[0].data() + start, input[1].data() + start }, { ours[0].data() + start, ours[1].data() + start }, n);
            start += n;
        }

        for (int start = change.at; start < end;)
        {
            const auto n = std::min (theirBlocks.next(), end - start);

            for (size_t lane = 0; lane < 2; ++lane)
            {
                // One channel wrapping this lane's slice of theirs, n samples long, processed in
                // place by that lane's reference chorus.
                float* channel[] = { theirs[lane].data() + start };
                juce::dsp::AudioBlock<float> block (channel, 1, (size_t) n);
                reference[lane].process (juce::dsp::ProcessContextReplacing<float> (block));
            }

            start += n;
        }
    }

    // memcmp compares the raw bits of each float. Values that == would call equal but that differ
    // in their bits, such as +0 and -0, fail here.
    for (size_t lane = 0; lane < 2; ++lane)
        for (int i = 0; i < totalSamples; ++i)
            ASSERT_EQ (0, std::memcmp (&ours[lane][(size_t) i], &theirs[lane][(size_t) i], sizeof (float)))
                << "lane " << lane << ", sample " << i << ": " << ours[lane][(size_t) i] << " against " << theirs[lane][(size_t) i];
}

namespace
{
// The rack's own settings: left 25 ms, right 25.9 ms, feedback 0.25 and 0.3, fully wet.
const LaneSettings rackLeft { 0.165f, 0.3375f, 25.0f, 0.25f, 1.0f };
const LaneSettings rackRight { 0.20078f, 0.39825f, 25.9f, 0.3f, 1.0f };
const LaneSettings fastDeep { 9.5f, 1.0f, 3.0f, -0.6f, 0.4f };
// A 100 ms centre at full depth, as the trailing comment says, reaches the end of the line.
const LaneSettings longest { 2.0f, 1.0f, 100.0f, 0.9f, 1.0f }; // swings to the end of the line
// Depth 0, feedback -1 and mix 0.
const LaneSettings shortest { 0.02f, 0.0f, 1.0f, -1.0f, 0.0f };

std::vector<ChorusCase> chorusCases()
{
    // The rack settings, then a faster and deeper pair from sample 3001, then back at 9000, then a
    // reset at 14000 that keeps the same settings. The odd 3001 keeps span lengths off the
    // block-cycle sizes.
    const std::vector<Change> rackMoves {
        { 0, { rackLeft, rackRight } },
        { 3001, { LaneSettings { 1.1f, 0.9f, 25.0f, 0.25f, 1.0f }, LaneSettings { 1.2f, 0.95f, 25.9f, 0.3f, 1.0f } } },
        { 9000, { rackLeft, rackRight } },
        { 14000, { rackLeft, rackRight }, true },
    };
    // The 5000 to 5001 span is one sample long, so it tests a single-sample block between two
    // changes. A reset at 12000 swaps in the longest and shortest settings.
    const std::vector<Change> extremes {
        { 0, { longest, fastDeep } },
        { 5000, { fastDeep, longest } },
        { 5001, { shortest, rackLeft } },
        { 12000, { longest, shortest }, true },
        { 12500, { rackRight, fastDeep } },
    };

    std::vector<ChorusCase> cases;

    // Three sample rates times two scripts make six cases. Each name becomes its test name.
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto tag = std::to_string ((int) rate);
        cases.push_back ({ "rack_settings_at_" + tag, rate, rackMoves });
        cases.push_back ({ "extremes_at_" + tag, rate, extremes });
    }

    return cases;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Settings,
                          DualChorusMatchesJuce,
                          ::testing::ValuesIn (chorusCases()),
                          [] (const auto& info) { return info.param.name; });
