#include "dsp/shared/TptStateVariableFilter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

// The filter stands in for juce::dsp::StateVariableTPTFilter<float>: every output and every
// state must be the one JUCE's gives, for each type, two channels, cut-off and resonance moved
// between samples, a reset and a snap to zero on the way.
TEST (TptStateVariableFilter, MatchesJuceSampleForSample)
{
    using Type = TptStateVariableFilter::Type;
    const auto input = testsignals::noise (4000, 11u);

    for (const auto type : { Type::lowpass, Type::bandpass, Type::highpass })
    {
        for (const auto rate : { 22050.0, 48000.0, 192000.0 })
        {
            TptStateVariableFilter ours;
            juce::dsp::StateVariableTPTFilter<float> theirs;
            const auto both = [&] (auto&& change) { change (ours); change (theirs); };
            both ([&] (auto& f) { f.prepare ({ rate, 512, 2 }); f.setType (type); });

            for (size_t i = 0; i < input.size(); ++i)
            {
                if (i % 500 == 0)
                {
                    const auto cutoff = 40.0f + 9000.0f * (float) (i / 500) / 8.0f;
                    const auto resonance = 0.3f + 0.4f * (float) (i / 500);
                    both ([&] (auto& f) { f.setCutoffFrequency (cutoff); f.setResonance (resonance); });
                }

                if (i == 2100)
                    both ([] (auto& f) { f.reset(); });

                if (i % 700 == 0)
                    both ([] (auto& f) { f.snapToZero(); });

                const auto channel = (int) (i % 2);
                ASSERT_EQ (ours.processSample (channel, input[i]), theirs.processSample (channel, input[i]))
                    << "type " << (int) type << ", rate " << rate << ", sample " << i;
            }
        }
    }
}

namespace
{
/** Inputs of a block through two channels; a runaway sample drives an output past the float range. */
struct ResettingCase
{
    const char* name;
    TptStateVariableFilter::Type type;
    int runawayChannel, runawaySample; // -1: none
};

const ResettingCase resettingCases[] = {
    { "LowPassFinite", TptStateVariableFilter::Type::lowpass, -1, -1 },
    { "BandPassFinite", TptStateVariableFilter::Type::bandpass, -1, -1 },
    { "HighPassFinite", TptStateVariableFilter::Type::highpass, -1, -1 },
    { "LowPassRunawayLeft", TptStateVariableFilter::Type::lowpass, 0, 9 },
    { "LowPassRunawayRight", TptStateVariableFilter::Type::lowpass, 1, 20 },
    { "HighPassRunawayLastSample", TptStateVariableFilter::Type::highpass, 1, 31 },
};
} // namespace

class TptStateVariableFilterResetting : public ::testing::TestWithParam<ResettingCase>
{
};

// Both channels a block at a time give what the samples one after another give, where an output
// that is not finite resets both channels and comes out as 0; the states after match too.
TEST_P (TptStateVariableFilterResetting, MatchesSampleBySampleWithResets)
{
    constexpr int n = 32;
    const auto& param = GetParam();
    const auto noise = testsignals::noise (4 * n, 5u);

    TptStateVariableFilter blockwise, stepwise;
    for (auto* f : { &blockwise, &stepwise })
    {
        f->prepare ({ 48000.0, 512, 2 });
        f->setType (param.type);
        f->setCutoffFrequency (7000.0f);
    }

    auto resets = 0;
    for (int block = 0; block < 3; ++block)
    {
        float in[2][n], out[2][n];
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                in[ch][i] = noise[(size_t) (block * n + i + ch * n)];

        if (block == 1 && param.runawayChannel >= 0)
            in[param.runawayChannel][param.runawaySample] = 3.0e38f;

        blockwise.processResettingNonFinite<2> ({ in[0], in[1] }, { out[0], out[1] }, n);

        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                auto expected = stepwise.processSample (ch, in[ch][i]);
                if (! std::isfinite (expected))
                {
                    stepwise.reset();
                    expected = 0.0f;
                    ++resets;
                }
                ASSERT_EQ (out[ch][i], expected) << "block " << block << ", channel " << ch << ", sample " << i;
            }
    }

    EXPECT_EQ (resets > 0, param.runawayChannel >= 0);
}

INSTANTIATE_TEST_SUITE_P (Cases, TptStateVariableFilterResetting, ::testing::ValuesIn (resettingCases), [] (const auto& info) { return std::string (info.param.name); });
