#include "ProcessorRunner.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

// Hosts and file players still run at low rates, where the amp's presence, cut and voicing
// filters (3.8 to 6.8 kHz) and the chorus shelf (14 kHz) lie above Nyquist.
using namespace processorrunner;

namespace
{
const Layout stereoMO = layouts[2];

/** One amp voicing: channel, power amp, the three pedals (bit mask) and the bright and tight switches. */
struct Voicing
{
    bool amp7170;
    bool powerAmp6L6;
    int pedals;
    bool brightAndTight;
};

juce::String describe (const Voicing& v)
{
    return juce::String (v.amp7170 ? "7170" : "777") + (v.powerAmp6L6 ? " 6L6" : " EL84") + " pedals " + juce::String (v.pedals) + (v.brightAndTight ? " bright+tight" : "");
}

std::vector<Voicing> everyVoicing()
{
    std::vector<Voicing> voicings;

    for (const auto amp7170 : { false, true })
        for (const auto powerAmp6L6 : { false, true })
            for (int pedals = 0; pedals < 8; ++pedals)
                for (const auto brightAndTight : { false, true })
                    voicings.push_back ({ amp7170, powerAmp6L6, pedals, brightAndTight });

    return voicings;
}

void setVoicing (GaldrenAudioProcessor& processor, const Voicing& v)
{
    const auto on = [] (bool b) { return b ? 1.0f : 0.0f; };
    setPlain (processor, "channelSwitch", on (v.amp7170));
    setPlain (processor, "gleanPowerAmp6L6", on (v.powerAmp6L6));
    setPlain (processor, "amp7170PowerAmp6L6", on (v.powerAmp6L6));
    setPlain (processor, "dynaCompMode", on ((v.pedals & 1) != 0));
    setPlain (processor, "tsDriveMode", on ((v.pedals & 2) != 0));
    setPlain (processor, "galOn", on ((v.pedals & 4) != 0));

    for (const auto* id : { "gleanBright", "amp7170Bright", "gleanDjent", "amp7170Djent" })
        setPlain (processor, id, on (v.brightAndTight));
}

/** The pedals, the room, the open cab EQ and UNMUD on; with rack, the three time effects too. */
void switchOn (GaldrenAudioProcessor& processor, bool rack)
{
    for (const auto* id : { "dynaCompMode", "tsDriveMode", "galOn", "unmudOn" })
        setPlain (processor, id, 1.0f);

    if (rack)
        for (const auto* id : { "delayRackOn", "reverbRackOn", "chorusRackOn" })
            setPlain (processor, id, 1.0f);

    setPlain (processor, "shortRoomMix", 0.5f);
    setPlain (processor, "reverbRackShimmer", 0.5f);
    setPlain (processor, "cabEqLPF", 20000.0f);
}

class LowSampleRate : public ::testing::TestWithParam<double>
{
};
} // namespace

// The limiter stays off, so a filter that runs away shows in the peak.
TEST_P (LowSampleRate, EveryVoicingGivesFiniteBoundedOutput)
{
    const auto rate = GetParam();
    const auto segment = (int) (0.15 * rate);
    const auto input = testsignals::pluckedString (rate, 110.0, segment, 0.8f);

    GaldrenAudioProcessor processor;
    switchOn (processor, true);
    prepare (processor, stereoMO, rate, 256);

    for (const auto& voicing : everyVoicing())
    {
        setVoicing (processor, voicing);
        const auto output = render (processor, input, 256);

        for (const auto& channel : output)
        {
            ASSERT_TRUE (testsignals::allFinite (channel.data(), segment)) << describe (voicing);
            ASSERT_LT (testsignals::peak (channel.data(), segment), 8.0f) << describe (voicing);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (GaldrenAudioProcessor,
                          LowSampleRate,
                          ::testing::Values (8000.0, 11025.0, 16000.0, 22050.0, 32000.0),
                          [] (const auto& info) { return std::to_string ((int) info.param) + "Hz"; });

// How the host cuts its stream must not change what comes out. The rack's delay, chorus and
// reverb take their settings once per host block, so with them on only the level is compared.
TEST (LowSampleRate, OutputDoesNotDependOnTheHostBlockSizeAt22050Hz)
{
    constexpr double rate = 22050.0;
    const auto input = testsignals::pluckedString (rate, 110.0, (int) rate, 0.8f);

    for (const auto rack : { false, true })
    {
        SCOPED_TRACE (rack ? "with the rack" : "amp path");
        std::vector<std::vector<float>> outputs;

        for (const auto blockSize : { 1, 64, 4097 })
        {
            GaldrenAudioProcessor processor;
            switchOn (processor, rack);
            setPlain (processor, "safeMode", 1.0f);
            prepare (processor, stereoMO, rate, blockSize);
            outputs.push_back (render (processor, input, blockSize).front());
        }

        const auto length = (int) input.size();
        const auto levelDb = [length] (const std::vector<float>& x) { return testsignals::rmsDb (x.data(), length); };

        for (size_t i = 1; i < outputs.size(); ++i)
        {
            ASSERT_TRUE (testsignals::allFinite (outputs[i].data(), length));
            EXPECT_NEAR (levelDb (outputs[i]), levelDb (outputs[0]), 0.5);

            if (! rack)
            {
                EXPECT_LT (maxDifference (outputs[0], outputs[i]), 1.0e-3f);
            }
        }
    }
}
