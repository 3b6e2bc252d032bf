/*
 * Tests CabinetEq's filter design and its playback. It checks band shapes against the RBJ peaking
 * formula with a gain-dependent Q, clamping of the low-pass setting, bypass and switch-in, layout
 * changes, glides under any call pattern, rounding noise in the low bands at 192 kHz, and
 * processing without allocation. EqRig holds the atomics the EQ reads. A test either sets them
 * before prepare() so the EQ starts there, or changes them between process calls so the EQ glides.
 * Expected values come from double-precision formulas, RMS levels or a second reference rig.
 */
#include "dsp/output/CabinetEq.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
/** An EQ wired to parameter values the test can move; prepare() settles it at those values. */
struct EqRig
{
    std::atomic<float> highPass { 80.0f }, lowPass { 9000.0f };
    std::array<std::atomic<float>, CabinetEq::numBands> bands {};
    CabinetEq eq;

    EqRig()
    {
        // Only three members are given, so the ParameterSource's remaining members, including the
        // fourth the other rig fills with a dirty flag, are value-initialised.
        CabinetEq::ParameterSource source { &highPass, &lowPass, {} };
        for (size_t k = 0; k < bands.size(); ++k)
            source.bandDb[k] = &bands[k];
        eq.setParameterSource (source);
    }

    // Defaults: 48 kHz, enabled, blocks of up to 512 samples.
    void prepare (double sampleRate = 48000.0, bool enabled = true, int maximumBlockSize = 512)
    {
        eq.prepare (sampleRate, maximumBlockSize, enabled);
    }

    void run (juce::AudioBuffer<float>& buffer, int channels)
    {
        eq.process (buffer, buffer.getNumSamples(), channels);
    }
};

/** The textbook peaking response (RBJ) in double precision. */
double peakingMagnitude (double fs, double f0, double q, double gainDb, double hz)
{
    // A is the square root of the linear gain: 12 dB gives A ≈ 1.995.
    const auto a = std::pow (10.0, gainDb / 40.0);
    const auto w0 = juce::MathConstants<double>::twoPi * f0 / fs;
    const auto alpha = std::sin (w0) / (2.0 * q);
    // Every coefficient is divided by a0 = 1 + alpha / A, and b1 equals a1. Rounding to float
    // sends the reference through the same float magnitude() as the EQ's coefficients.
    const BiquadCoefficients c { (float) ((1 + alpha * a) / (1 + alpha / a)), (float) (-2 * std::cos (w0) / (1 + alpha / a)),
                                 (float) ((1 - alpha * a) / (1 + alpha / a)), (float) (-2 * std::cos (w0) / (1 + alpha / a)),
                                 (float) ((1 - alpha / a) / (1 + alpha / a)) };
    return BiquadDesign::magnitude (c, fs, hz);
}

// Every channel gets the same 0.25-amplitude sine.
juce::AudioBuffer<float> toneBuffer (int channels, double fs, double hz, int n)
{
    juce::AudioBuffer<float> buffer (channels, n);
    const auto s = testsignals::sine (fs, hz, n, 0.25f);
    for (int c = 0; c < channels; ++c)
        buffer.copyFrom (c, 0, s.data(), n);
    return buffer;
}
} // namespace

// expectedQ is the Q that bandQ() must return for this band and gain.
struct BandCase
{
    int band;
    float gainDb;
    float expectedQ;
};

class CabinetEqBand : public ::testing::TestWithParam<BandCase>
{
};

TEST_P (CabinetEqBand, MatchesThePeakingFormulaWithInterpolatedQ)
{
    const auto& p = GetParam();
    EqRig rig;
    rig.bands[(size_t) p.band] = p.gainDb;
    rig.prepare();

    // Beyond checking the Q value, the following loop checks that the designed filter actually
    // uses it.
    EXPECT_NEAR (CabinetEq::bandQ (p.band, p.gainDb), p.expectedQ, 1.0e-6f);

    const auto& c = rig.eq.getBandCoefficients (p.band);
    const auto f0 = CabinetEq::bandFrequency (p.band);
    // The response is checked at the centre, an octave on each side, and at 0.8 and 1.25 times the
    // centre.
    for (auto ratio : { 1.0, 0.5, 0.8, 1.25, 2.0 })
    {
        const auto hz = f0 * ratio;
        EXPECT_NEAR (juce::Decibels::gainToDecibels (BiquadDesign::magnitude (c, 48000.0, hz)),
                     juce::Decibels::gainToDecibels (peakingMagnitude (48000.0, f0, p.expectedQ, p.gainDb, hz)),
                     0.05)
            << "at " << hz << " Hz";
    }

    // At the centre the peaking response equals the set gain, so this also checks the level, to
    // within 0.02 dB.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (BiquadDesign::magnitude (c, 48000.0, f0)), p.gainDb, 0.02);
}

INSTANTIATE_TEST_SUITE_P (Bands,
                          CabinetEqBand,
                          ::testing::Values (BandCase { 0, 12.0f, 0.6f },
                                             BandCase { 0, -12.0f, 0.9f },
                                             BandCase { 3, 12.0f, 0.8f },
                                             BandCase { 4, -12.0f, 1.25f },
                                             BandCase { 4, 6.0f, 0.725f },
                                             BandCase { 5, -6.0f, 0.91f },
                                             BandCase { 7, 12.0f, 1.0f },
                                             BandCase { 7, -12.0f, 0.98f }),
                          [] (const auto& info) {
                              // Builds names such as band4_cut12 or band4_boost6. The gain is
                              // truncated to an integer.
                              return "band" + std::to_string (info.param.band) + (info.param.gainDb < 0 ? "_cut" : "_boost")
                                     + std::to_string ((int) std::abs (info.param.gainDb));
                          });

struct LowBandCase
{
    int band;
    float gainDb;
};

void PrintTo (const LowBandCase& c, std::ostream* os)
{
    *os << "band " << c.band << " at " << c.gainDb << " dB";
}

class CabinetEqLowBandRounding : public ::testing::TestWithParam<LowBandCase>
{
};

// At 192 kHz the bands up to 250 Hz sit close to z = 1, where single-precision states turn the
// rounding before them into a noise of their own (-80 to -100 dB). A one-ulp nudge of the input,
// as the cabs' convolution leaves at each host cut, must come out as rounding.
TEST_P (CabinetEqLowBandRounding, ANudgedInputComesOutAsRoundingAt192kHz)
{
    const auto p = GetParam();
    constexpr double fs = 192000.0;
    const auto input = testsignals::pluckedString (fs, 82.4, (int) fs, 0.5f, 3);
    auto nudged = input;
    for (auto& x : nudged)
        x = std::nextafter (x, 2.0f * x);

    // A fresh rig for each render means the two signals start from identical states. The 20 Hz
    // high-pass leaves the band under test as the main low-frequency filter, and the whole second
    // is processed in one call.
    const auto render = [&p] (const std::vector<float>& x) {
        EqRig rig;
        rig.highPass = 20.0f;
        rig.bands[(size_t) p.band] = p.gainDb;
        rig.prepare (fs);
        juce::AudioBuffer<float> buffer (1, (int) x.size());
        buffer.copyFrom (0, 0, x.data(), (int) x.size());
        rig.run (buffer, 1);
        return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + x.size());
    };

    // The gap must stay below -120 dB, so the one-ulp input difference cannot grow into the -80 to
    // -100 dB noise described above.
    EXPECT_LT (testsignals::differenceDb (render (input), render (nudged)), -120.0);
}

INSTANTIATE_TEST_SUITE_P (LowBands,
                          CabinetEqLowBandRounding,
                          ::testing::Values (LowBandCase { 0, 6.0f }, LowBandCase { 1, -10.0f }, LowBandCase { 2, -4.0f }, LowBandCase { 2, 12.0f }),
                          [] (const auto& info) {
                              return "band" + std::to_string (info.param.band) + (info.param.gainDb < 0 ? "_cut" : "_boost")
                                     + std::to_string ((int) std::abs (info.param.gainDb));
                          });

// The test expects band 4 to boost 1 kHz by its full 12 dB.
TEST (CabinetEq, BandBoostIsHeardAtItsCentre)
{
    constexpr double fs = 48000.0;
    EqRig flat, boosted;
    boosted.bands[4] = 12.0f;
    flat.prepare();
    boosted.prepare();

    auto a = toneBuffer (1, fs, 1000.0, 9600);
    auto b = toneBuffer (1, fs, 1000.0, 9600);
    flat.run (a, 1);
    boosted.run (b, 1);

    // Only the last 4800 samples (100 ms) are measured, once both filters have settled.
    // Subtracting the flat rig's level cancels the effect of the shared high- and low-pass.
    const auto tail = 4800;
    const auto gainDb = testsignals::rmsDb (b.getReadPointer (0, tail), tail) - testsignals::rmsDb (a.getReadPointer (0, tail), tail);
    EXPECT_NEAR (gainDb, 12.0, 0.1);
}

// designedHz is the corner the EQ should actually design for this setting and sample rate.
struct LowPassCase
{
    double sampleRate;
    float setting;
    float designedHz;
};

class CabinetEqLowPass : public ::testing::TestWithParam<LowPassCase>
{
};

TEST_P (CabinetEqLowPass, SettingIsClampedToTheDesignRange)
{
    const auto& p = GetParam();
    EqRig rig;
    rig.lowPass = p.setting;
    rig.prepare (p.sampleRate);

    // Q = 1 / 1.4144272: the magnitude at the designed corner is that Q.
    const auto& c = rig.eq.getLowPassCoefficients();
    // The tolerance of 1e-3 on the linear magnitude shows whether the clamped corner was used. The
    // cases lower 20 kHz at 44.1 and 32 kHz, raise 500 Hz to 1000 Hz, and keep 9000 Hz.
    EXPECT_NEAR (BiquadDesign::magnitude (c, p.sampleRate, p.designedHz), 1.0 / 1.4144272, 1.0e-3);
}

INSTANTIATE_TEST_SUITE_P (Clamp,
                          CabinetEqLowPass,
                          ::testing::Values (LowPassCase { 44100.0, 20000.0f, 18000.0f },
                                             LowPassCase { 32000.0, 20000.0f, 14400.0f },
                                             LowPassCase { 48000.0, 500.0f, 1000.0f },
                                             LowPassCase { 48000.0, 9000.0f, 9000.0f }),
                          [] (const auto& info) {
                              // Builds names such as 44100_20000.
                              return std::to_string ((int) info.param.sampleRate) + "_" + std::to_string ((int) info.param.setting);
                          });

TEST (CabinetEq, BypassedOutputIsTheInputAndSwitchingInDoesNotStep)
{
    constexpr double fs = 48000.0;
    EqRig rig;
    rig.bands[0] = 12.0f; // a big low boost makes an unsettled switch-in obvious
    rig.highPass = 20.0f;
    // The rig is prepared bypassed but already holds the settings it will switch in to.
    rig.prepare (fs, false);

    const auto input = toneBuffer (2, fs, 60.0, 4800);
    auto buffer = input;
    rig.run (buffer, 2);
    // Bypass must return every sample bit for bit.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));

    rig.eq.setEnabled (true);
    auto next = toneBuffer (2, fs, 60.0, 4800);
    rig.run (next, 2);

    // A settled filter swings in smoothly: no step larger than a 4x-boosted 60 Hz sine can make.
    const auto maxStep = 4.0f * 0.25f * (float) (juce::MathConstants<double>::twoPi * 60.0 / fs) * 1.5f;
    // Starting from the last bypassed sample also checks the step across the switch-in itself.
    auto previous = buffer.getSample (0, buffer.getNumSamples() - 1);
    for (int i = 0; i < next.getNumSamples(); ++i)
    {
        EXPECT_LT (std::abs (next.getSample (0, i) - previous), maxStep) << "at " << i;
        previous = next.getSample (0, i);
    }
}

// Channel 0 has one filter set in every layout, so a switch between the one- and the two-channel
// layout goes on where it was; a second channel that joins takes channel 0's state and, given the
// same samples, plays alike at once.
TEST (CabinetEq, ChannelZeroCarriesOnAcrossLayoutsAndAJoiningSecondChannelTakesItsState)
{
    constexpr double fs = 48000.0;
    EqRig alternating, stereoOnly;
    for (auto* rig : { &alternating, &stereoOnly })
    {
        rig->bands[2] = 9.0f;
        rig->prepare (fs);
    }

    const auto source = testsignals::pluckedString (fs, 110.0, 512 * 8);
    for (int block = 0; block < 8; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source.data() + block * 512, 512);
        auto reference = buffer;

        // Even blocks are stereo and odd blocks mono, so the layout changes on every block.
        const auto channels = block % 2 == 0 ? 2 : 1;
        if (channels == 2 && block > 0)
            alternating.eq.alignSecondChannel();
        alternating.run (buffer, channels);
        stereoOnly.run (reference, 2);

        for (int i = 0; i < 512; ++i)
        {
            // Channel 0 must match bit for bit the rig that stayed stereo throughout.
            ASSERT_EQ (buffer.getSample (0, i), reference.getSample (0, i)) << "block " << block;
            if (channels == 2)
            {
                ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << "block " << block;
            }
        }
    }
}

// Settings that move glide and are designed again at the same samples however the host cuts its
// blocks; the change lands at a sample where every call pattern starts a call. What remains is the
// flush of tiny filter states at the end of each call, near -90 dB.
TEST (CabinetEq, GlidesAlikeHoweverTheCallsAreCut)
{
    // A callLength of 0 (variable) means random lengths of 1 to 1024.
    constexpr int changeAt = 4096, longest = 1024, variable = 0;
    const auto source = testsignals::pluckedString (48000.0, 110.0, 3 * changeAt);

    const auto render = [&] (int callLength) {
        EqRig rig;
        rig.prepare (48000.0, true, longest);
        juce::AudioBuffer<float> out (1, (int) source.size());
        out.copyFrom (0, 0, source.data(), out.getNumSamples());
        // The fixed seed makes the random call pattern repeatable.
        juce::Random lengths (3);

        for (int start = 0, n = 0; start < out.getNumSamples(); start += n)
        {
            if (start == changeAt)
            {
                rig.bands[2] = 9.0f;
                rig.bands[6] = -12.0f;
                rig.highPass = 200.0f;
                rig.lowPass = 3000.0f;
            }

            const auto next = callLength == variable ? 1 + lengths.nextInt (longest) : callLength;
            // Calls before changeAt are cut short so that one begins exactly at 4096. With calls
            // of 1000, the lengths are 1000 four times, then 96, then 1000 again.
            n = std::min (next, (start < changeAt ? changeAt : out.getNumSamples()) - start);
            // This view points into out at offset start, so processing writes the result in place.
            juce::AudioBuffer<float> call (out.getArrayOfWritePointers(), 1, start, n);
            rig.run (call, 1);
        }

        return std::vector<float> (out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples());
    };

    const auto reference = render (128);
    for (const auto callLength : { 1, 7, 1000, longest, variable })
        EXPECT_LT (testsignals::differenceDb (reference, render (callLength)), -80.0) << "calls of " << callLength;
}

TEST (CabinetEq, ProcessesWithoutAllocatingWhileSettingsMove)
{
    EqRig rig;
    rig.prepare();
    auto buffer = toneBuffer (2, 48000.0, 300.0, 512);
    ScopedAllocationCount allocations;
    for (int block = 0; block < 50; ++block)
    {
        // Bands 0 to 7 take turns, with gains from -12 to +12 dB.
        rig.bands[(size_t) (block % 8)] = (float) (block % 25) - 12.0f;
        // The low-pass rises from 2000 Hz to 16700 Hz across the 50 blocks.
        rig.lowPass = 2000.0f + 300.0f * (float) block;
        rig.eq.setEnabled (block % 10 < 5);
        // Every third block is mono, so the layout changes while the settings move.
        rig.run (buffer, block % 3 == 0 ? 1 : 2);
    }
    EXPECT_EQ (allocations.count(), 0u);
    // The same buffer is filtered 50 times in place, so any blow-up would show here as a
    // non-finite value.
    EXPECT_TRUE (testsignals::allFinite (buffer));
}
