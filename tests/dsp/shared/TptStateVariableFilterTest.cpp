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
