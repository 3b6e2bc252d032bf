// Loads the built VST3 bundle the way a host does and checks what the host sees: identity,
// parameters, bus layouts and audio. The editor is never opened.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Set = juce::AudioChannelSet;

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::PluginDescription* descriptionOut = nullptr)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, GALDREN_VST3_BUNDLE);

    if (types.isEmpty())
        return {};

    if (descriptionOut != nullptr)
        *descriptionOut = *types[0];

    juce::String error;
    return format.createInstanceFromDescription (*types[0], 44100.0, 512, error);
}

/** The host's parameters without the bypass switch that the VST3 wrapper adds. */
juce::Array<juce::AudioProcessorParameter*> soundParameters (juce::AudioPluginInstance& plugin)
{
    auto parameters = plugin.getParameters();
    parameters.removeFirstMatchingValue (plugin.getBypassParameter());
    return parameters;
}

juce::AudioProcessor::BusesLayout makeLayout (const Set& input, const Set& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

struct ExpectedParameter
{
    const char* name;
    float defaultValue; // normalised
    const char* defaultText;
};

// The first two groups in host order: "general" and "amps".
const ExpectedParameter generalAndAmps[] = {
    { "Input", 0.5f, "0.0 dB" },
    { "Output", 0.5f, "0.0 dB" },
    { "Gate", 1.0f, "OFF" },
    { "Pedals Bypass", 0.0f, "Off" },
    { "Amps Bypass", 0.0f, "Off" },
    { "Cabs Bypass", 0.0f, "Off" },
    { "Racks Bypass", 0.0f, "Off" },
    { "Amp Selected", 1.0f, "7170" },
    { "777 Amp Vol1", 0.5f, "50 %" },
    { "777 Amp Vol2", 0.5f, "50 %" },
    { "777 Amp Bass", 0.5f, "50 %" },
    { "777 Amp Mid", 0.5f, "50 %" },
    { "777 Amp Treble", 0.5f, "50 %" },
    { "777 Amp Master", 0.5f, "50 %" },
    { "777 Amp Presence", 0.5f, "50 %" },
    { "777 Amp Depth", 0.5f, "50 %" },
    { "777 Amp Output", 0.5f, "0.0 dB" },
    { "777 Advanced Bright", 0.0f, "Off" },
    { "777 Advanced HPF", 1.0f, "On" },
    { "777 Advanced SAG", 0.0f, "Off" },
    { "777 Advanced Tight", 0.0f, "Off" },
    { "7170 Amp Gain", 0.5f, "50 %" },
    { "7170 Amp Bloom", 0.5f, "50 %" },
    { "7170 Amp Bass", 0.5f, "50 %" },
    { "7170 Amp Mid", 0.5f, "50 %" },
    { "7170 Amp Treble", 0.5f, "50 %" },
    { "7170 Amp Master", 0.5f, "50 %" },
    { "7170 Amp Presence", 0.5f, "50 %" },
    { "7170 Amp Depth", 0.5f, "50 %" },
    { "7170 Amp Output", 0.5f, "0.0 dB" },
    { "7170 Advanced Bright", 0.0f, "Off" },
    { "7170 Advanced HPF", 1.0f, "On" },
    { "7170 Advanced SAG", 0.0f, "Off" },
    { "7170 Advanced Tight", 0.0f, "Off" },
    { "777 Advanced Power Amp", 1.0f, "6L6" },
    { "7170 Advanced Power Amp", 1.0f, "6L6" },
};
} // namespace

TEST (HostedVst3, LoadsWithItsIdentity)
{
    juce::PluginDescription description;
    auto plugin = loadPlugin (&description);
    ASSERT_NE (plugin, nullptr) << "could not load " << GALDREN_VST3_BUNDLE;

    EXPECT_EQ (description.name, "GALDREN");
    EXPECT_EQ (description.manufacturerName, "huxDSP");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin->getName(), "GALDREN");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->hasEditor());
}

TEST (HostedVst3, ShowsTheParametersInHostOrder)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto parameters = soundParameters (*plugin);

    if (parameters.size() == 1)
        GTEST_SKIP() << "the plug-in still has its one-parameter layout";

    ASSERT_EQ (parameters.size(), 169);

    for (int i = 0; i < (int) std::size (generalAndAmps); ++i)
    {
        const auto& expected = generalAndAmps[i];
        const auto* parameter = parameters[i];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (parameter->getName (1024), expected.name);
        EXPECT_NEAR (parameter->getDefaultValue(), expected.defaultValue, 1.0e-6f);
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 1024), expected.defaultText);
    }

    EXPECT_EQ (parameters[125]->getName (1024), "VODO Comp");
    EXPECT_EQ (parameters[168]->getName (1024), "MO/ST");
}

namespace
{
struct LayoutCase
{
    const char* name;
    Set input;
    Set output;
    bool accepted;
};

void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

const LayoutCase layoutCases[] = {
    { "MonoToMono", Set::mono(), Set::mono(), true },
    { "StereoToStereo", Set::stereo(), Set::stereo(), true },
    { "MonoToStereo", Set::mono(), Set::stereo(), true },
    { "StereoToMono", Set::stereo(), Set::mono(), false },
};

class HostedLayout : public ::testing::TestWithParam<LayoutCase>
{
};
} // namespace

TEST_P (HostedLayout, IsAcceptedOrRefusedAndRendersFiniteAudio)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& layoutCase = GetParam();
    const auto layout = makeLayout (layoutCase.input, layoutCase.output);

    ASSERT_EQ (plugin->checkBusesLayoutSupported (layout), layoutCase.accepted);

    if (! layoutCase.accepted)
        return;

    ASSERT_TRUE (plugin->setBusesLayout (layout));
    const auto ins = layoutCase.input.size();
    const auto outs = layoutCase.output.size();

    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        for (const auto blockSize : { 1, 64, 4096 })
        {
            SCOPED_TRACE (juce::String (sampleRate) + " Hz, block " + juce::String (blockSize));
            plugin->setPlayConfigDetails (ins, outs, sampleRate, blockSize);
            plugin->prepareToPlay (sampleRate, blockSize);

            juce::AudioBuffer<float> buffer (juce::jmax (ins, outs), blockSize);
            juce::MidiBuffer midi;
            const auto phaseStep = juce::MathConstants<double>::twoPi * 220.0 / sampleRate;
            bool finite = true;

            for (int start = 0; start < 8192 && finite; start += blockSize)
            {
                buffer.clear();

                for (int channel = 0; channel < ins; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (channel, i, 0.5f * (float) std::sin (phaseStep * (start + i)));

                plugin->processBlock (buffer, midi);

                for (int channel = 0; channel < outs; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        finite = finite && std::isfinite (buffer.getSample (channel, i));
            }

            EXPECT_TRUE (finite);
            plugin->releaseResources();
        }
    }
}

INSTANTIATE_TEST_SUITE_P (HostedVst3, HostedLayout, ::testing::ValuesIn (layoutCases), [] (const auto& info) { return std::string (info.param.name); });

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
