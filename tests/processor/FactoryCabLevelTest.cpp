// Every factory cab, and the same responses loaded as user IRs, plays at one level whatever the
// host's rate. The level differences are recorded as test properties (see --gtest_output=xml).

#include "dsp/cab/CabSlot.h"
#include "processor/FactoryIRs.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <memory>
#include <random>

namespace
{
constexpr double referenceRate = 48000.0;
constexpr int blockSize = 512;

// Band-limited noise that is the same sound at every rate: random-phase sines of equal level
// every 25 Hz from 100 Hz to 5 kHz. It repeats every 40 ms, so a whole number of periods
// measures its steady level exactly.
constexpr double spacingHz = 25.0;
constexpr double playSeconds = 0.65;
constexpr double measureFromSeconds = 0.45; // after the 50 ms fade-in and the longest response

const std::vector<float>& multitone (double rate)
{
    static std::map<double, std::vector<float>> made;
    auto& out = made[rate];
    if (! out.empty())
        return out;

    std::mt19937 rng (7);
    std::uniform_real_distribution<double> phase (0.0, juce::MathConstants<double>::twoPi);
    std::vector<std::complex<double>> sum ((size_t) (playSeconds * rate));

    for (auto hz = 100.0; hz <= 5000.0; hz += spacingHz)
    {
        const auto step = std::polar (1.0, juce::MathConstants<double>::twoPi * hz / rate);
        auto rotor = std::polar (0.01, phase (rng));
        for (auto& x : sum)
        {
            x += rotor;
            rotor *= step;
        }
    }

    for (const auto& x : sum)
        out.push_back ((float) x.imag());
    return out;
}

/** Output level in dB of factory response `index` (1-based), or of user IR `index`, at one
    rate, over the multitone's whole periods. */
double levelDb (int index, bool asUserIr, double rate, AmpCore::UserIRBank& bank)
{
    std::vector<CabSlot::FactoryIr> factory;
    for (const auto& ir : getFactoryIRs())
        factory.push_back ({ ir.data, ir.size });

    CabSlot slot;
    slot.setFactoryIrs (factory);
    slot.setUserIrBank (&bank);
    slot.prepare ({ rate, (juce::uint32) blockSize, 1 });
    if (asUserIr)
        slot.setUserIndex (index);
    slot.resetToIndex (index);

    auto signal = multitone (rate);
    for (size_t start = 0; start < signal.size(); start += blockSize)
    {
        float* channels[] { signal.data() + start };
        juce::dsp::AudioBlock<float> block (channels, 1, std::min ((size_t) blockSize, signal.size() - start));
        slot.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    const auto from = (int) std::lround (measureFromSeconds * rate);
    const auto periods = (int) ((playSeconds - measureFromSeconds) * spacingHz);
    return testsignals::rmsDb (signal.data() + from, (int) std::lround (periods * rate / spacingHz));
}

/** The factory responses as user IRs at their own rates, at a level of their own. */
void publishFactoryResponsesAsUserIrs (AmpCore::UserIRBank& bank)
{
    AmpCore::UserIRBank::List irs;
    juce::WavAudioFormat wav;

    for (const auto& factory : getFactoryIRs())
    {
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (factory.data, (size_t) factory.size, false), true));
        ASSERT_NE (reader, nullptr) << factory.name;
        AmpCore::UserIRBank::IR ir;
        ir.samples.setSize (1, (int) reader->lengthInSamples);
        reader->read (&ir.samples, 0, ir.samples.getNumSamples(), 0, true, false);
        ir.samples.applyGain (0.3f);
        ir.sampleRate = reader->sampleRate;
        ir.name = factory.name;
        irs.push_back (std::move (ir));
    }
    AmpCore::publishUserIrBank (bank, std::move (irs));
}

class CabLevelAtRate : public ::testing::TestWithParam<double>
{
};
} // namespace

TEST_P (CabLevelAtRate, MatchesTheLevelAtFortyEightKilohertz)
{
    AmpCore::UserIRBank bank;
    publishFactoryResponsesAsUserIrs (bank);
    const auto& irs = getFactoryIRs();
    ASSERT_FALSE (irs.empty());

    for (int index = 1; index <= (int) irs.size(); ++index)
    {
        const auto& name = irs[(size_t) index - 1].name;
        const auto factory = levelDb (index, false, referenceRate, bank);
        const auto factoryAtRate = levelDb (index, false, GetParam(), bank);
        const auto user = levelDb (index, true, referenceRate, bank);
        const auto userAtRate = levelDb (index, true, GetParam(), bank);

        RecordProperty (name.replaceCharacter (' ', '_').toStdString(), juce::String (factoryAtRate - factory, 2).toStdString() + " dB");
        EXPECT_NEAR (factoryAtRate, factory, 0.5) << name;
        EXPECT_NEAR (userAtRate, user, 0.5) << name << " as a user IR";
        // Loudness comes from the response's shape, not from its scale or how it was loaded.
        EXPECT_NEAR (user, factory, 0.01) << name;
    }
}

INSTANTIATE_TEST_SUITE_P (FactoryCabs,
                          CabLevelAtRate,
                          ::testing::Values (44100.0, 88200.0, 96000.0, 192000.0),
                          [] (const auto& info) { return std::to_string ((int) info.param) + "Hz"; });
