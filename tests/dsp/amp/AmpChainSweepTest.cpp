#include "AmpChainTestAccess.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using namespace amptest;

namespace
{
int ms (double milliseconds)
{
    return (int) std::lround (milliseconds * sampleRate / 1000.0);
}

bool noSubnormals (const std::vector<float>& x, size_t from)
{
    for (size_t i = from; i < x.size(); ++i)
        if (std::fpclassify (x[i]) == FP_SUBNORMAL)
            return false;
    return true;
}

/** Everything on that can hold state: gate, all pedals, bright, tight, sag. */
ParameterSnapshot busy (bool channel7170)
{
    auto p = defaults();
    p.channelSwitch = channel7170;
    p.gateThreshold = -60.0f;
    p.dynaCompMode = p.tsDriveMode = p.galOn = true;
    p.ampBright = p.ampDjent = true;
    p.sagAmount = channel7170 ? 6.0f : 7.0f;
    p.cab1Delay = 0.7f;
    p.cabBlend = 0.4f;
    return p;
}

struct VoicingCase
{
    bool channel7170;
    bool newTriode;
    int trebleMode;
    int midPosition;
    bool powerAmp6L6;
};

std::string voicingName (const ::testing::TestParamInfo<VoicingCase>& info)
{
    const auto& c = info.param;
    if (! c.channel7170)
        return std::string ("glean_") + (c.powerAmp6L6 ? "6L6" : "EL84");
    return std::string ("amp7170_") + (c.newTriode ? "newTriode" : "oldTriode") + (c.trebleMode == 1 ? "_shelf" : "_bell") + "_mid" + std::to_string (c.midPosition);
}

std::vector<VoicingCase> voicingCases()
{
    std::vector<VoicingCase> cases{{false, true, 0, 4, true}, {false, true, 0, 4, false}};
    for (bool triode : {true, false})
        for (int treble : {0, 1})
            for (int mid = 0; mid <= 4; ++mid)
                cases.push_back ({true, triode, treble, mid, true});
    return cases;
}

class SilenceAfterPlaying : public ::testing::TestWithParam<VoicingCase>
{
};
} // namespace

TEST_P (SilenceAfterPlaying, GivesExactZerosWithoutSubnormals)
{
    const auto& c = GetParam();
    auto p = busy (c.channel7170);
    p.newTriode = c.newTriode;
    p.trebleMode = c.trebleMode;
    p.midPosition = c.midPosition;
    p.ampPowerAmp6L6 = c.powerAmp6L6;

    AmpChain chain;
    prepare (chain, p);
    auto signal = noise (ms (200), 0.8f);
    signal.resize ((size_t) ms (1300), 0.0f);
    run (chain, signal, p);

    EXPECT_TRUE (noSubnormals (signal, 0));
    const auto tail = signal.size() - (size_t) ms (100);
    for (size_t i = tail; i < signal.size(); ++i)
        ASSERT_EQ (signal[i], 0.0f) << "at " << i;
}

INSTANTIATE_TEST_SUITE_P (Voicings, SilenceAfterPlaying, ::testing::ValuesIn (voicingCases()), voicingName);

//==============================================================================
namespace
{
struct Knob
{
    const char* name;
    float ParameterSnapshot::*field;
    float low, high;
};

const Knob knobs[] = {
    {"inputGain", &ParameterSnapshot::inputGain, -30.0f, 30.0f},
    {"gainOrVol1", &ParameterSnapshot::ampVol1OrGain, 0.0f, 10.0f},
    {"bloomOrVol2", &ParameterSnapshot::ampVol2OrBloom, 0.0f, 10.0f},
    {"bass", &ParameterSnapshot::ampBass, 0.0f, 10.0f},
    {"mid", &ParameterSnapshot::ampMid, 0.0f, 10.0f},
    {"treble", &ParameterSnapshot::ampTreble, 0.0f, 10.0f},
    {"master", &ParameterSnapshot::ampMaster, 0.0f, 10.0f},
    {"presence", &ParameterSnapshot::ampPresence, 0.0f, 10.0f},
    {"depth", &ParameterSnapshot::ampDepth, 0.0f, 10.0f},
    {"gate", &ParameterSnapshot::gateThreshold, -100.0f, 0.0f},
    {"hpfInput", &ParameterSnapshot::hpfInputNew, 10.0f, 1000.0f},
    {"preampLowPass", &ParameterSnapshot::preampLowPassFreq, 20.0f, 20000.0f},
    {"preampHighPass", &ParameterSnapshot::preampHighPassFreq, 10.0f, 20000.0f},
    {"gleanOutput", &ParameterSnapshot::ampGleanOutput, -30.0f, 30.0f},
    {"output7170", &ParameterSnapshot::amp7170Output, -30.0f, 30.0f},
    {"s1", &ParameterSnapshot::s1Gain, 0.0f, 10.0f},
    {"s2", &ParameterSnapshot::s2Gain, 0.0f, 10.0f},
    {"s3", &ParameterSnapshot::s3Gain, 0.0f, 10.0f},
    {"s4Gain", &ParameterSnapshot::s4Gain, 0.0f, 10.0f},
    {"s4Sat", &ParameterSnapshot::s4Sat, 0.0f, 10.0f},
    {"s0", &ParameterSnapshot::s0Gain, 0.0f, 200.0f},
    {"inverter", &ParameterSnapshot::inverterGain, 0.0f, 10.0f},
    {"preBloom", &ParameterSnapshot::preBloomMult, 0.0f, 2.0f},
    {"postBloom", &ParameterSnapshot::postBloomMult, 0.0f, 2.0f},
    {"odVolume", &ParameterSnapshot::overdrivePedalVolume, -12.0f, 12.0f},
    {"odDrive", &ParameterSnapshot::overdrivePedalDrive, 0.0f, 10.0f},
    {"odTone", &ParameterSnapshot::overdrivePedalTone, 0.0f, 10.0f},
    {"odBite", &ParameterSnapshot::overdrivePedalBite, 0.0f, 10.0f},
    {"compression", &ParameterSnapshot::compPedalCompression, 0.0f, 10.0f},
    {"compOutput", &ParameterSnapshot::compPedalOutput, -16.0f, 16.0f},
    {"boostDrive", &ParameterSnapshot::galDriveDb, 0.0f, 36.0f},
    {"boostAmount", &ParameterSnapshot::galAmount, 0.0f, 1.0f},
    {"boostFreq", &ParameterSnapshot::galFreq, 30.0f, 5000.0f},
    {"cab1Vol", &ParameterSnapshot::cab1Vol, -60.0f, 10.0f},
    {"cab2Vol", &ParameterSnapshot::cab2Vol, -60.0f, 10.0f},
    {"cab1Delay", &ParameterSnapshot::cab1Delay, 0.0f, 2.0f},
    {"cabBlend", &ParameterSnapshot::cabBlend, 0.0f, 1.0f},
    {"room", &ParameterSnapshot::shortRoomMix, 0.0f, 1.0f},
};

float renderPeak (const ParameterSnapshot& p)
{
    AmpChain chain;
    prepare (chain, p);
    auto signal = noise (ms (150), 1.0f, 11);
    run (chain, signal, p);
    if (! testsignals::allFinite (signal.data(), (int) signal.size()))
        return std::numeric_limits<float>::infinity();
    return testsignals::peak (signal.data(), (int) signal.size());
}
} // namespace

// Full-scale noise with every stage switched in; each knob (including the 7170 voicing values,
// beyond their clamps) at its minimum and maximum, and all knobs at once. The chain must stay
// finite and bounded: all knobs high reach about +62 dBFS (amp output +26.5 dB, cab level
// +10 dB and the EQ peaks on a saturated power stage), single knobs far less.
TEST (AmpChainSweep, ExtremeKnobGridStaysFiniteAndBounded)
{
    constexpr float bound = 4000.0f;
    float loudest = 0.0f;
    for (bool channel7170 : {false, true})
    {
        auto allLow = busy (channel7170), allHigh = busy (channel7170);
        for (const auto& knob : knobs)
        {
            allLow.*knob.field = knob.low;
            allHigh.*knob.field = knob.high;
            for (float value : {knob.low, knob.high})
            {
                auto p = busy (channel7170);
                p.*knob.field = value;
                const auto peak = renderPeak (p);
                loudest = std::max (loudest, peak);
                EXPECT_LT (peak, bound) << knob.name << " = " << value << (channel7170 ? " (7170)" : " (glean)");
            }
        }
        EXPECT_LT (renderPeak (allLow), bound);
        const auto peak = renderPeak (allHigh);
        loudest = std::max (loudest, peak);
        EXPECT_LT (peak, bound) << "all knobs high" << (channel7170 ? " (7170)" : " (glean)");
    }
    RecordProperty ("loudestPeak", std::to_string (loudest));
}

//==============================================================================
namespace
{
/** Share of the output that no linear system could make from the input, in dB: the residual
    after the best-fitting scaled copy of a very quiet (hence linear) render of the same note. */
double distortionShareDb (const std::vector<float>& out, const std::vector<float>& linear, int from, int length)
{
    double cross = 0.0, linearEnergy = 0.0, outEnergy = 0.0;
    for (int i = from; i < from + length; ++i)
    {
        cross += (double) out[(size_t) i] * linear[(size_t) i];
        linearEnergy += (double) linear[(size_t) i] * linear[(size_t) i];
        outEnergy += (double) out[(size_t) i] * out[(size_t) i];
    }
    const auto scale = cross / linearEnergy;
    double residual = 0.0;
    for (int i = from; i < from + length; ++i)
    {
        const auto r = out[(size_t) i] - scale * linear[(size_t) i];
        residual += r * r;
    }
    return 10.0 * std::log10 (residual / outEnergy);
}

/** Energy above 2 kHz against the whole, in dB (a plucked string's top decays within ~0.2 s,
    so later top end comes from the amp's harmonics). */
double topEndShareDb (const std::vector<float>& x, int from, int length)
{
    auto top = std::vector<float> (x.begin() + from, x.begin() + from + length);
    Biquad first, second;
    first.setCoefficients (BiquadDesign::highPass (sampleRate, 2000.0f, 0.707f));
    second.setCoefficients (BiquadDesign::highPass (sampleRate, 2000.0f, 0.707f));
    first.process (top.data(), length);
    second.process (top.data(), length);
    return 20.0 * std::log10 (testsignals::rms (top.data(), length) / testsignals::rms (x.data() + from, length));
}

std::vector<float> renderNote (const std::vector<float>& note, float scale, const ParameterSnapshot& p)
{
    AmpChain chain;
    prepare (chain, p);
    auto out = note;
    for (auto& s : out)
        s *= scale;
    run (chain, out, p);
    return out;
}
} // namespace

// Listening by measurement: a plucked low E (DI level, peaks near -20 dBFS) through both channels
// at rising gain. The share of distortion and of top end must grow with the gain knob (the 7170,
// a high-gain channel, saturates early, so there only a rise overall and no fall on the way) and
// the output must stay bounded.
TEST (AmpChainSweep, PluckedStringGainsHarmonicsWithGain)
{
    const auto pluck = testsignals::pluckedString (sampleRate, 82.4, ms (1500), 0.1f);
    const auto from = ms (300), length = ms (1000);

    for (bool channel7170 : {false, true})
    {
        double previousDistortion = -1000.0, previousTop = -1000.0, firstDistortion = 0.0, firstTop = 0.0;
        for (float gain : {0.0f, 2.5f, 5.0f, 7.5f, 10.0f})
        {
            auto p = defaults();
            p.channelSwitch = channel7170;
            p.ampVol1OrGain = gain;
            p.sagAmount = channel7170 ? 0.0f : 4.0f;
            // The cabinets are linear: bypassing them keeps the very quiet reference render
            // clear of the convolution's round-off.
            p.cabBypass = true;

            const auto out = renderNote (pluck, 1.0f, p);
            const auto linear = renderNote (pluck, 1.0e-5f, p);
            const auto distortion = distortionShareDb (out, linear, from, length);
            const auto top = topEndShareDb (out, from, length);
            const auto peak = testsignals::peak (out.data(), (int) out.size());
            std::cout << "  " << (channel7170 ? "7170 " : "glean") << " gain " << gain << ": distortion " << distortion
                      << " dB, above 2 kHz " << top << " dB, rms " << testsignals::rmsDb (out.data() + from, length)
                      << " dBFS, peak " << peak << "\n";

            EXPECT_GT (distortion, previousDistortion - 0.05) << "gain " << gain;
            EXPECT_GT (top, previousTop - 0.05) << "gain " << gain;
            EXPECT_LT (peak, 4.0f);
            if (gain == 0.0f)
            {
                firstDistortion = distortion;
                firstTop = top;
            }
            previousDistortion = distortion;
            previousTop = top;
        }
        EXPECT_GT (previousDistortion, firstDistortion + 2.0);
        EXPECT_GT (previousTop, firstTop + 0.5);
    }
}
