#include "dsp/shared/BallisticsEnvelope.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

// The envelope stands in for juce::dsp::BallisticsFilter<float>: every output must be the one
// JUCE's gives, peak and RMS, two channels, at several rates, with the times moved (0 included)
// and a snap to zero between samples.
TEST (BallisticsEnvelope, MatchesJuceSampleForSample)
{
    using LevelType = BallisticsEnvelope::LevelType;
    auto input = testsignals::noise (6000, 5u);
    std::fill (input.begin() + 3000, input.begin() + 4500, 0.0f); // a release into silence

    for (const auto levelType : { LevelType::peak, LevelType::RMS })
    {
        for (const auto rate : { 8000.0, 44100.0, 96000.0 })
        {
            BallisticsEnvelope ours;
            juce::dsp::BallisticsFilter<float> theirs;
            const auto both = [&] (auto&& change) { change (ours); change (theirs); };
            both ([&] (auto& f) { f.prepare ({ rate, 512, 2 }); f.setLevelCalculationType (levelType); });

            const struct
            {
                float attackMs, releaseMs;
            } times[] = { { 1.0f, 100.0f }, { 0.0f, 80.0f }, { 12.5f, 0.3f }, { 0.2f, 1000.0f } };

            for (size_t i = 0; i < input.size(); ++i)
            {
                if (i % 1500 == 0)
                {
                    const auto& t = times[i / 1500];
                    both ([&] (auto& f) { f.setAttackTime (t.attackMs); f.setReleaseTime (t.releaseMs); });
                }

                if (i % 128 == 0)
                    both ([] (auto& f) { f.snapToZero(); });

                const auto channel = (int) (i % 2);
                ASSERT_EQ (ours.processSample (channel, input[i]), theirs.processSample (channel, input[i]))
                    << "RMS " << (levelType == LevelType::RMS) << ", rate " << rate << ", sample " << i;
            }
        }
    }
}

// The block form is processSample over the block, bit for bit, in place or into another buffer,
// whatever the block lengths.
TEST (BallisticsEnvelope, BlockMatchesSampleBySample)
{
    using LevelType = BallisticsEnvelope::LevelType;
    const auto input = testsignals::noise (4000, 7u);

    for (const auto levelType : { LevelType::peak, LevelType::RMS })
    {
        std::array<BallisticsEnvelope, 3> envelopes;
        for (auto& f : envelopes)
        {
            f.prepare ({ 48000.0, 512, 1 });
            f.setLevelCalculationType (levelType);
        }
        auto& [perSample, outOfPlace, inPlace] = envelopes;

        std::vector<float> expected (input.size()), copied (input.size());
        auto overwritten = input;
        for (size_t i = 0; i < input.size(); ++i)
            expected[i] = perSample.processSample (0, input[i]);

        for (size_t start = 0, n = 1; start < input.size(); start += n, n = n % 37 + 1)
        {
            const auto m = static_cast<int> (std::min (n, input.size() - start));
            outOfPlace.process (0, input.data() + start, copied.data() + start, m);
            inPlace.process (0, overwritten.data() + start, overwritten.data() + start, m);
        }

        EXPECT_EQ (copied, expected) << "RMS " << (levelType == LevelType::RMS);
        EXPECT_EQ (overwritten, expected) << "RMS " << (levelType == LevelType::RMS);
    }
}
