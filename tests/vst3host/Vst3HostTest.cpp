// Loads the built VST3 bundle the way a host does and checks what the host sees: identity,
// parameters, bus layouts and audio, and editors that share the host's run loop.

#include "support/AllocationCounter.h"
#include "support/ChildProgram.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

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
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : soundParameters (plugin))
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

struct ValueText
{
    const char* name;
    float value; // normalised
    const char* text;
};

// The processor's own texts, as the host must show them.
const ValueText valueTexts[] = {
    { "Input", 0.75f, "15.0 dB" },
    { "Input", 0.4999f, "0.0 dB" }, // a hair below zero reads as zero
    { "Gate", 1.0f, "OFF" },
    { "Gate", 0.4f, "-60.0 dB" },
    { "Gate", 0.0f, "-100.0 dB" },
    { "Amp Selected", 0.0f, "777" },
    { "7170 Amp Gain", 0.25f, "25 %" },
    { "EQ Power", 1.0f, "Off" },
    { "EQ Power", 0.0f, "On" },
    { "FLOOD Reverb Decay", 0.5f, "3.00 s" },
    { "MO/ST", 1.0f, "ST" },
};
} // namespace

TEST (HostedVst3, ShowsTheProcessorsValueTexts)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    for (const auto& expected : valueTexts)
    {
        SCOPED_TRACE (juce::String (expected.name) + " at " + juce::String (expected.value));
        auto* parameter = findParameter (*plugin, expected.name);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getText (expected.value, 1024), expected.text);
    }

    // And reads them back.
    EXPECT_NEAR (findParameter (*plugin, "Gate")->getValueForText ("off"), 1.0f, 1.0e-6f);
    EXPECT_NEAR (findParameter (*plugin, "Input")->getValueForText ("15 dB"), 0.75f, 1.0e-6f);
}

TEST (HostedVst3, StateSavedThroughTheHostRestoresEveryParameter)
{
    auto original = loadPlugin();
    auto restored = loadPlugin();
    ASSERT_NE (original, nullptr);
    ASSERT_NE (restored, nullptr);

    const auto parameters = soundParameters (*original);
    ASSERT_EQ (parameters.size(), 169);

    // The host sets the plug-in up from its own state first, as it does opening a project.
    juce::MemoryBlock initial;
    original->getStateInformation (initial);
    original->setStateInformation (initial.getData(), (int) initial.getSize());

    // Every seventh parameter moves to a value it can hold (a step of a stepped one).
    for (int i = 0; i < parameters.size(); i += 7)
    {
        auto* parameter = parameters[i];
        auto value = std::fmod (0.37f * (float) i + 0.11f, 1.0f);

        if (const auto steps = parameter->getNumSteps(); steps > 1 && steps < 1000)
            value = std::round (value * (float) (steps - 1)) / (float) (steps - 1);

        parameter->setValueNotifyingHost (value);
    }

    // One block carries the changes to the plug-in's processing side as well.
    original->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    original->processBlock (buffer, midi);
    original->releaseResources();

    juce::MemoryBlock state;
    original->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    restored->setStateInformation (state.getData(), (int) state.getSize());

    const auto restoredParameters = soundParameters (*restored);
    ASSERT_EQ (restoredParameters.size(), parameters.size());
    int moved = 0;

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto* before = parameters[i];
        const auto* after = restoredParameters[i];
        SCOPED_TRACE (before->getName (1024));

        // The developer reverb values are never saved: a restore leaves them as they are.
        if (before->getName (1024).startsWith ("Reverb Dev"))
        {
            EXPECT_EQ (after->getValue(), after->getDefaultValue());
            continue;
        }

        // The host keeps the value it sent; the plug-in saved it snapped to the parameter's step.
        EXPECT_NEAR (after->getValue(), before->getValue(), 2.0e-3f);
        EXPECT_EQ (after->getText (after->getValue(), 1024), before->getText (before->getValue(), 1024));
        moved += std::abs (after->getValue() - after->getDefaultValue()) > 1.0e-4f ? 1 : 0;
    }

    EXPECT_GE (moved, 10);

    // Saved again, the restored plug-in writes the same state.
    juce::MemoryBlock stateAgain;
    restored->getStateInformation (stateAgain);
    EXPECT_EQ (stateAgain, state);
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

// This program exports its allocation functions, so the plug-in's allocations on the thread that
// calls process are counted too: the wrapper's and the processor's, with automation moving.
TEST_P (HostedLayout, IsAcceptedOrRefusedAndRendersFiniteAudioWithoutAllocating)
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
    juce::Array<juce::AudioProcessorParameter*> automatable;

    for (auto* parameter : soundParameters (*plugin))
        if (parameter->isAutomatable())
            automatable.add (parameter);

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
            std::size_t allocations = 0;

            // The host side's own buffers grow on its first block; that one is not counted.
            buffer.clear();
            plugin->processBlock (buffer, midi);

            for (int start = 0; start < 8192 && finite; start += blockSize)
            {
                buffer.clear();

                for (int channel = 0; channel < ins; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (channel, i, 0.5f * (float) std::sin (phaseStep * (start + i)));

                // Automation, as a host sends it with the block.
                for (int i = 0; i < 4; ++i)
                    automatable[(start / blockSize * 4 + i) % automatable.size()]->setValue (std::fmod (0.37f * (float) (start / blockSize) + 0.11f * (float) i, 1.0f));

                ScopedAllocationCount count;
                plugin->processBlock (buffer, midi);
                allocations += count.count();

                for (int channel = 0; channel < outs; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        finite = finite && std::isfinite (buffer.getSample (channel, i));
            }

            EXPECT_TRUE (finite);
            EXPECT_EQ (allocations, 0u);
            plugin->releaseResources();
        }
    }
}

INSTANTIATE_TEST_SUITE_P (HostedVst3, HostedLayout, ::testing::ValuesIn (layoutCases), [] (const auto& info) { return std::string (info.param.name); });

namespace
{
/** How a host calls: the block size it prepares the plug-in for and the one it calls with. */
struct HostBlocks
{
    int prepared;
    int called;
};

struct RenderedTone
{
    std::vector<float> left;
    std::size_t allocations = 0; // on the calling thread, in every call but the first
};

/** A stereo render of a tone through the plug-in, its bypass switch on for the blocks that start
    within [bypassFrom, bypassTo). */
RenderedTone renderTone (juce::AudioPluginInstance& plugin, const std::vector<float>& tone, HostBlocks blocks, size_t bypassFrom = 0, size_t bypassTo = 0)
{
    plugin.setPlayConfigDetails (2, 2, 48000.0, blocks.prepared);
    plugin.prepareToPlay (48000.0, blocks.prepared);
    juce::AudioBuffer<float> buffer (2, blocks.called);
    juce::MidiBuffer midi;
    RenderedTone out;

    for (size_t start = 0; start + (size_t) blocks.called <= tone.size(); start += (size_t) blocks.called)
    {
        plugin.getBypassParameter()->setValue (start >= bypassFrom && start < bypassTo ? 1.0f : 0.0f);
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, tone.data() + start, blocks.called);

        // The host side's own buffers grow on its first block; that one is not counted.
        ScopedAllocationCount count;
        plugin.processBlock (buffer, midi);
        out.allocations += start > 0 ? count.count() : 0;

        out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blocks.called);
    }

    plugin.releaseResources();
    return out;
}

std::vector<float> sineTone (size_t length, int period)
{
    std::vector<float> x (length);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * (double) i / period);
    return x;
}

float largestStep (const std::vector<float>& signal, size_t from, size_t to)
{
    auto largest = 0.0f;
    for (auto i = from; i < to; ++i)
        largest = std::max (largest, std::abs (signal[i] - signal[i - 1]));
    return largest;
}
} // namespace

// The host's bypass switch reaches the processor through the wrapper, and both ways the output
// crossfades instead of jumping between the processed and the dry tone. The switches fall where
// the two lie furthest apart, and whole periods apart, so the processor comes back at that phase.
TEST (HostedVst3, BypassSwitchCrossfadesBothWays)
{
    constexpr int blockSize = 48, period = 480;
    const auto tone = sineTone (96000, period);

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->setBusesLayout (makeLayout (Set::stereo(), Set::stereo())));
    const auto processed = renderTone (*plugin, tone, { blockSize, blockSize }).left;

    size_t from = 48000;
    for (auto at = from; at < 48000 + period; at += blockSize)
        if (std::abs (processed[at] - tone[at]) > std::abs (processed[from] - tone[from]))
            from = at;
    const auto to = from + 50 * period;

    const auto output = renderTone (*plugin, tone, { blockSize, blockSize }, from, to).left;
    const auto steady = std::max (largestStep (processed, 24000, from), largestStep (tone, 24000, from));
    ASSERT_GT (std::abs (processed[from] - tone[from]), 4.0f * steady);

    for (const auto at : { from, to })
        EXPECT_LE (largestStep (output, at - blockSize, at + 960), 1.5f * steady) << "at " << at;

    // Between the fades the dry tone passes untouched.
    EXPECT_TRUE (std::equal (output.begin() + (std::ptrdiff_t) (from + 960), output.begin() + (std::ptrdiff_t) to, tone.begin() + (std::ptrdiff_t) (from + 960)));
}

// VST3 forbids calls longer than the block size the host prepared for, yet hosts make them, above
// all when rendering offline. Such a call sounds as the calls of the prepared size it spans would,
// and allocates nothing.
TEST (HostedVst3, CallsLongerThanPreparedSoundAsCallsOfThePreparedSize)
{
    const auto tone = sineTone (48 * 512, 480);
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->setBusesLayout (makeLayout (Set::stereo(), Set::stereo())));

    // Both renders follow an earlier one, so that they start from the same state.
    renderTone (*plugin, tone, { 128, 128 });
    const auto expected = renderTone (*plugin, tone, { 128, 128 });
    const auto longer = renderTone (*plugin, tone, { 128, 512 });
    EXPECT_EQ (longer.left, expected.left);
    EXPECT_EQ (longer.allocations, 0u);
}

// The same calls under valgrind, and those with buses unlike the plug-in's: the plug-in neither
// writes nor reads outside its memory.
TEST (HostedVst3, CallsLongerThanPreparedStayWithinThePluginsBuffers)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const juce::TemporaryFile report ("valgrind.log");

    ChildProgram valgrind ({ "valgrind",
                             "--undef-value-errors=no",
                             "--leak-check=no",
                             "--error-exitcode=97",
                             "--log-file=" + report.getFile().getFullPathName(),
                             self.getFullPathName(),
                             "--gtest_filter=HostedVst3.CallsLongerThanPreparedSoundAsCallsOfThePreparedSize:HostedVst3Calls/HostedBusShape.*" });
    ASSERT_TRUE (valgrind.started());

    const auto exitCode = valgrind.waitForExit (500000);
    const auto log = report.getFile().loadFileAsString();
    ASSERT_TRUE (exitCode.has_value()) << "still running after 500 s";
    EXPECT_EQ (*exitCode, 0) << log;
    EXPECT_TRUE (log.contains ("ERROR SUMMARY: 0 errors")) << log;
}

namespace
{
namespace Vst = Steinberg::Vst;

/** The host's side of one bus: a pointer per channel (null where the host passes none). */
using HostBus = std::vector<float*>;

/** Parameter changes a host hands to one call: the points of each parameter, in offset order. */
class HostParameterChanges final : public Vst::IParameterChanges
{
public:
    void add (Vst::ParamID id, Steinberg::int32 offset, Vst::ParamValue value)
    {
        auto queue = std::find_if (queues.begin(), queues.end(), [id] (const auto& q) { return q->getParameterId() == id; });

        if (queue == queues.end())
            queue = queues.insert (queues.end(), std::make_unique<Queue> (id));

        Steinberg::int32 index = 0;
        (*queue)->addPoint (offset, value, index);
    }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override { return index < getParameterCount() ? queues[(size_t) index].get() : nullptr; }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, Steinberg::int32&) override { return nullptr; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    class Queue final : public Vst::IParamValueQueue
    {
    public:
        explicit Queue (Vst::ParamID idIn)
            : id (idIn) {}

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }

        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset, Vst::ParamValue& value) override
        {
            if (index < 0 || index >= getPointCount())
                return Steinberg::kResultFalse;

            std::tie (offset, value) = points[(size_t) index];
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 offset, Vst::ParamValue value, Steinberg::int32& index) override
        {
            index = getPointCount();
            points.emplace_back (offset, value);
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        Vst::ParamID id;
        std::vector<std::pair<Steinberg::int32, Vst::ParamValue>> points;
    };

    std::vector<std::unique_ptr<Queue>> queues;
};

Vst::IComponent* componentOf (juce::AudioPluginInstance* plugin)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } visitor;

    if (plugin != nullptr)
        plugin->getExtensions (visitor);

    return visitor.component;
}

/** A plug-in driven through its VST3 component and audio processor, call by call, as a host
    that is not JUCE drives it. */
class DirectHost
{
public:
    DirectHost()
        : plugin (loadPlugin()),
          component (componentOf (plugin.get())),
          processor (component)
    {
    }

    ~DirectHost() { stop(); }

    bool loaded() const { return processor != nullptr; }

    /** The VST3 id of the parameter with this name. */
    Vst::ParamID parameterId (const juce::String& name) const
    {
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (findParameter (*plugin, name));
        return parameter != nullptr ? (Vst::ParamID) parameter->getParameterID().getLargeIntValue() : Vst::kNoParamId;
    }

    Steinberg::tresult setUp (int maxBlock)
    {
        Vst::ProcessSetup setup{ Vst::kRealtime, Vst::kSample32, maxBlock, 48000.0 };
        return processor->setupProcessing (setup);
    }

    void activateBuses()
    {
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    }

    Steinberg::tresult arrange (Vst::SpeakerArrangement input, Vst::SpeakerArrangement output)
    {
        return processor->setBusArrangements (&input, 1, &output, 1);
    }

    /** The set-up of a host that opens the plug-in: block size, both buses on, their
        arrangements, then active and processing. Returns the plug-in's answer to the arrangements. */
    Steinberg::tresult setUpAndStart (int maxBlock, Vst::SpeakerArrangement input, Vst::SpeakerArrangement output)
    {
        setUp (maxBlock);
        activateBuses();
        const auto arranged = arrange (input, output);
        start();
        return arranged;
    }

    void start()
    {
        component->setActive (true);
        processor->setProcessing (true);
        started = true;
    }

    void stop()
    {
        if (! std::exchange (started, false))
            return;

        processor->setProcessing (false);
        component->setActive (false);
    }

    Steinberg::tresult setState (Steinberg::IBStream& stream) { return component->setState (&stream); }
    Steinberg::tresult getState (Steinberg::IBStream& stream) { return component->getState (&stream); }

    Steinberg::tresult process (int numSamples, std::vector<HostBus> inputs, std::vector<HostBus> outputs, Vst::IParameterChanges* changes = nullptr)
    {
        const auto toBuses = [] (std::vector<HostBus>& hostBuses)
        {
            std::vector<Vst::AudioBusBuffers> buses (hostBuses.size());

            for (size_t i = 0; i < buses.size(); ++i)
            {
                buses[i].numChannels = (Steinberg::int32) hostBuses[i].size();
                buses[i].channelBuffers32 = hostBuses[i].data();
            }

            return buses;
        };

        auto inputBuses = toBuses (inputs);
        auto outputBuses = toBuses (outputs);
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = (Steinberg::int32) inputBuses.size();
        data.numOutputs = (Steinberg::int32) outputBuses.size();
        data.inputs = inputBuses.data();
        data.outputs = outputBuses.data();
        data.inputParameterChanges = changes;
        return processor->process (data);
    }

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    Vst::IComponent* component;
    Steinberg::FUnknownPtr<Vst::IAudioProcessor> processor;
    bool started = false;
};

bool isSilent (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float x) { return x == 0.0f; });
}
} // namespace

// Ardour 7 with strict I/O on a mono track: it sets the plug-in up for stereo first, then asks
// for a stereo input and a mono output, which the plug-in refuses, and then calls with both
// buses still two channels wide, the track's channel in place on the first of each and silence
// on the second input. The plug-in plays the track as a mono-to-mono plug-in does.
TEST (HostedVst3Calls, MonoTrackWithStrictIoPlaysAsMonoToMono)
{
    constexpr int blockSize = 1024, numBlocks = 8;
    const auto tone = sineTone (blockSize * numBlocks, 480);

    DirectHost mono;
    ASSERT_TRUE (mono.loaded());
    ASSERT_EQ (mono.setUpAndStart (blockSize, Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono), Steinberg::kResultTrue);
    std::vector<float> expected (tone);

    for (int start = 0; start < (int) tone.size(); start += blockSize)
        ASSERT_EQ (mono.process (blockSize, { { expected.data() + start } }, { { expected.data() + start } }), Steinberg::kResultTrue);

    DirectHost ardour;
    ASSERT_TRUE (ardour.loaded());
    ardour.setUpAndStart (blockSize, Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo);
    ardour.stop();
    ardour.activateBuses();
    EXPECT_EQ (ardour.arrange (Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kMono), Steinberg::kResultFalse);
    ardour.start();

    std::vector<float> track (tone), silence (blockSize), spare (blockSize, 0.5f);

    for (int start = 0; start < (int) tone.size(); start += blockSize)
    {
        auto* channel = track.data() + start;
        ASSERT_EQ (ardour.process (blockSize, { { channel, silence.data() } }, { { channel, spare.data() } }), Steinberg::kResultTrue);
        EXPECT_TRUE (isSilent (spare)) << "the second output at " << start;
    }

    EXPECT_FALSE (isSilent (track));
    EXPECT_EQ (track, expected);
}

namespace
{
/** A stereo render of tone through a plug-in set up for blocks of `prepared` samples and called
    with `called` samples, with the parameter changes of each sample offset of the whole render. */
std::vector<float> renderWithChanges (const std::vector<float>& tone, int prepared, int called, const std::multimap<int, std::pair<juce::String, float>>& changes)
{
    DirectHost host;

    if (! host.loaded())
        return {};

    host.setUpAndStart (prepared, Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo);
    std::vector<float> left (tone), right (tone);

    for (int start = 0; start + called <= (int) tone.size(); start += called)
    {
        HostParameterChanges callChanges;

        for (auto it = changes.lower_bound (start); it != changes.lower_bound (start + called); ++it)
            callChanges.add (host.parameterId (it->second.first), it->first - start, it->second.second);

        const HostBus channels { left.data() + start, right.data() + start };
        host.process (called, { channels }, { channels }, &callChanges);
    }

    return left;
}

struct BusShape
{
    const char* name;
    std::vector<int> inputWidths; // channels of each input bus the host passes
    int outputWidth;
    bool nullChannel; // the host passes no pointer for the first input's second channel
    bool plays;
};

void PrintTo (const BusShape& shape, std::ostream* os)
{
    *os << shape.name;
}

// Buses that differ from the plug-in's stereo layout.
const BusShape busShapes[] = {
    { "WiderThanTheLayout", { 3 }, 3, false, true },
    { "NarrowerThanTheLayout", { 1 }, 1, false, false },
    { "WithAnExtraInputBus", { 2, 2 }, 2, false, false },
    { "WithANullChannel", { 2 }, 2, true, false },
};

class HostedBusShape : public ::testing::TestWithParam<BusShape>
{
};
} // namespace

// VST3 forbids calls longer than the block size the host prepared for, yet hosts make them. The
// parameter changes of such a call land in the slice of the prepared size they fall in, where a
// host making calls of that size applies them.
TEST (HostedVst3Calls, ParameterChangesOfACallLongerThanPreparedLandInTheirSlice)
{
    const auto tone = sineTone (4096 * 2, 480);
    const std::multimap<int, std::pair<juce::String, float>> changes {
        { 100, { "Output", 0.6f } },
        { 3000, { "Output", 0.25f } },
        { 4095, { "Input", 0.7f } },
        { 4096 + 1000, { "Output", 0.5f } },
    };

    const auto expected = renderWithChanges (tone, 512, 512, changes);
    ASSERT_EQ (expected.size(), tone.size());
    EXPECT_EQ (renderWithChanges (tone, 512, 4096, changes), expected);
}

// However the host's buses differ from the plug-in's layout, a call longer than prepared is
// answered as a call of the prepared size with the same buses: the plug-in plays through the
// channels its layout has, or the call succeeds with silent outputs.
TEST_P (HostedBusShape, IsAnsweredAlikeInCallsOfAnyLength)
{
    constexpr int prepared = 512;
    const auto& shape = GetParam();
    const auto tone = sineTone (4 * prepared, 480);

    for (const auto called : { prepared, 4 * prepared })
    {
        SCOPED_TRACE ("calls of " + std::to_string (called));
        DirectHost host;
        ASSERT_TRUE (host.loaded());
        host.setUpAndStart (prepared, Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo);

        std::vector<std::vector<float>> channels;
        std::vector<HostBus> inputs, outputs (1);

        for (const auto width : shape.inputWidths)
        {
            inputs.emplace_back();

            for (int c = 0; c < width; ++c)
                inputs.back().push_back (channels.emplace_back (tone).data());
        }

        if (shape.nullChannel)
            inputs[0][1] = nullptr;

        for (int c = 0; c < shape.outputWidth; ++c)
            outputs[0].push_back (channels.emplace_back (tone.size(), 0.5f).data());

        for (int start = 0; start < (int) tone.size(); start += called)
        {
            auto shifted = [start] (std::vector<HostBus> buses) {
                for (auto& bus : buses)
                    for (auto& channel : bus)
                        channel = channel != nullptr ? channel + start : nullptr;
                return buses;
            };

            EXPECT_EQ (host.process (called, shifted (inputs), shifted (outputs)), Steinberg::kResultTrue);
        }

        for (int c = 0; c < shape.outputWidth; ++c)
        {
            const std::vector<float> output (outputs[0][(size_t) c], outputs[0][(size_t) c] + tone.size());
            EXPECT_EQ (isSilent (output), ! shape.plays || c >= 2) << "output " << c;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (HostedVst3Calls, HostedBusShape, ::testing::ValuesIn (busShapes), [] (const auto& info) { return std::string (info.param.name); });

namespace
{
/** A host's state stream: the bytes written to it, then filler up to its length, made as they
    are read so that a long stream costs no memory. Counts the bytes read. Tells its size
    (ISizeableStream) when asked to, as most hosts' streams do. */
class HostStateStream final : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    explicit HostStateStream (bool tellsItsSizeIn)
        : tellsItsSize (tellsItsSizeIn) {}

    HostStateStream (bool tellsItsSizeIn, std::vector<char> bytesIn, Steinberg::int64 lengthIn = 0)
        : bytes (std::move (bytesIn)), length (std::max (lengthIn, (Steinberg::int64) bytes.size())), tellsItsSize (tellsItsSizeIn) {}

    Steinberg::int64 bytesRead = 0;

    const std::vector<char>& written() const { return bytes; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto n = (Steinberg::int32) std::clamp<Steinberg::int64> (length - position, 0, std::max (numBytes, 0));
        auto* out = static_cast<char*> (buffer);

        for (Steinberg::int32 i = 0; i < n; ++i, ++position)
            out[i] = position < (Steinberg::int64) bytes.size() ? bytes[(size_t) position] : 'x';

        bytesRead += n;

        if (numBytesRead != nullptr)
            *numBytesRead = n;

        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        bytes.insert (bytes.end(), static_cast<char*> (buffer), static_cast<char*> (buffer) + numBytes);
        length = position = (Steinberg::int64) bytes.size();

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        position = std::clamp<Steinberg::int64> (mode == kIBSeekSet ? pos : mode == kIBSeekCur ? position + pos : length + pos, 0, length);

        if (result != nullptr)
            *result = position;

        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;

        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        size = length;
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override { return Steinberg::kResultFalse; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        *object = nullptr;

        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IBStream::iid) || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
            *object = static_cast<Steinberg::IBStream*> (this);
        else if (tellsItsSize && Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::ISizeableStream::iid))
            *object = static_cast<Steinberg::ISizeableStream*> (this);

        return *object != nullptr ? Steinberg::kResultOk : Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<char> bytes;
    Steinberg::int64 length = 0, position = 0;
    bool tellsItsSize;
};

/** The most the wrapper may read of a state: the plug-in's 4 MiB, room for the wrapper's own
    data, and one block of the stream past both. */
constexpr Steinberg::int64 stateCap = 4 * 1024 * 1024 + 8192;

struct HostState
{
    const char* name;
    std::function<std::vector<char> (const std::vector<char>& valid)> bytes; // from a valid state
    Steinberg::int64 length;                                                 // 0: as long as the bytes
    Steinberg::tresult answer;
};

void PrintTo (const HostState& state, std::ostream* out)
{
    *out << state.name;
}

const HostState hostStates[] = {
    { "Valid", [] (const auto& valid) { return valid; }, 0, Steinberg::kResultOk },
    { "RandomBytes",
      [] (const auto&) {
          std::vector<char> bytes (10000);
          juce::Random random (71);
          for (auto& b : bytes)
              b = (char) random.nextInt (256);
          return bytes;
      },
      0,
      Steinberg::kResultFalse },
    { "TruncatedValid", [] (const auto& valid) { return std::vector<char> (valid.begin(), valid.begin() + (std::ptrdiff_t) valid.size() / 2); }, 0, Steinberg::kResultFalse },
    { "ValidFollowedBy200MB", [] (const auto& valid) { return valid; }, 200 * 1024 * 1024, Steinberg::kResultFalse },
    { "Empty", [] (const auto&) { return std::vector<char>(); }, 0, Steinberg::kResultFalse },
};

class HostedState : public ::testing::TestWithParam<std::tuple<HostState, bool>>
{
};
} // namespace

// A host hands the plug-in a state: it is told whether the plug-in took it, and a state larger
// than the plug-in takes is refused without being read to its end. A refused state changes nothing.
TEST_P (HostedState, IsAnsweredAsTakenOrRefused)
{
    const auto& [state, tellsItsSize] = GetParam();
    DirectHost host;
    ASSERT_TRUE (host.loaded());

    HostStateStream saved (true);
    ASSERT_EQ (host.getState (saved), Steinberg::kResultOk);
    ASSERT_GT (saved.written().size(), 100u);

    HostStateStream given (tellsItsSize, state.bytes (saved.written()), state.length);
    EXPECT_EQ (host.setState (given), state.answer);
    EXPECT_LE (given.bytesRead, stateCap);

    HostStateStream after (true);
    ASSERT_EQ (host.getState (after), Steinberg::kResultOk);
    EXPECT_EQ (after.written(), saved.written());
}

INSTANTIATE_TEST_SUITE_P (HostedVst3,
                          HostedState,
                          ::testing::Combine (::testing::ValuesIn (hostStates), ::testing::Bool()),
                          [] (const auto& info) {
                              return std::string (std::get<0> (info.param).name) + (std::get<1> (info.param) ? "InAStreamThatTellsItsSize" : "InAStreamOfUnknownSize");
                          });


namespace
{
/** The host's run loop, which it passes to every view (as hosts commonly do): the descriptors
    that the plug-in registers are watched by the host's message loop, on its UI thread. */
class HostRunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    ~HostRunLoop()
    {
        for (const auto& watched : handlers)
            juce::LinuxEventLoop::unregisterFdCallback (watched.first);
    }

    size_t countDescriptors() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return handlers.size();
    }

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        auto& forFd = handlers[fd];

        if (forFd.empty())
            juce::LinuxEventLoop::registerFdCallback (fd, [this] (int descriptor) {
                std::vector<Steinberg::Linux::IEventHandler*> called;
                {
                    const std::lock_guard<std::mutex> copying (lock);
                    if (const auto found = handlers.find (descriptor); found != handlers.end())
                        called = found->second;
                }
                for (auto* h : called)
                    h->onFDIsSet (descriptor);
            });

        forFd.push_back (handler);
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override
    {
        const std::lock_guard<std::mutex> guard (lock);

        for (auto watched = handlers.begin(); watched != handlers.end();)
        {
            auto& forFd = watched->second;
            forFd.erase (std::remove (forFd.begin(), forFd.end(), handler), forFd.end());

            if (forFd.empty())
            {
                juce::LinuxEventLoop::unregisterFdCallback (watched->first);
                watched = handlers.erase (watched);
            }
            else
            {
                ++watched;
            }
        }

        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval) override { return Steinberg::kNotImplemented; }
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override { return Steinberg::kNotImplemented; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    mutable std::mutex lock; // the plug-in registers from whichever thread changes its descriptors
    std::map<int, std::vector<Steinberg::Linux::IEventHandler*>> handlers;
};

/** The host's frame around a view: it hands out the host's one run loop. */
class HostFrame final : public Steinberg::IPlugFrame
{
public:
    explicit HostFrame (HostRunLoop& l) : loop (l) {}

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView*, Steinberg::ViewRect*) override { return Steinberg::kResultTrue; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::Linux::IRunLoop::iid))
        {
            *obj = &loop;
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    HostRunLoop& loop;
};

/** The bundle's module, entered as a VST3 host enters it, and its factory. */
class RawModule
{
public:
    RawModule()
        : handle (dlopen (GALDREN_VST3_BUNDLE "/Contents/x86_64-linux/GALDREN.so", RTLD_NOW | RTLD_LOCAL))
    {
        if (handle == nullptr)
            return;

        if (auto* entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry")); entry == nullptr || ! entry (handle))
            return;

        if (auto* getFactory = reinterpret_cast<Steinberg::IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory")))
            factory = getFactory();

        for (Steinberg::int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo info {};
            factory->getClassInfo (i, &info);
            if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
                std::memcpy (componentClass, info.cid, sizeof (Steinberg::TUID));
            else if (std::strcmp (info.category, kVstComponentControllerClass) == 0)
                std::memcpy (controllerClass, info.cid, sizeof (Steinberg::TUID));
        }
    }

    ~RawModule()
    {
        if (factory != nullptr)
            factory->release();

        if (handle != nullptr)
        {
            if (auto* exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                exit();

            dlclose (handle);
        }
    }

    void* const handle;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::TUID componentClass {}, controllerClass {};
};

/** One instance as a raw host holds it: its component and controller, connected. */
class RawInstance
{
public:
    explicit RawInstance (RawModule& module)
    {
        module.factory->createInstance (module.componentClass, Vst::IComponent::iid, (void**) &component);
        module.factory->createInstance (module.controllerClass, Vst::IEditController::iid, (void**) &controller);

        if (component == nullptr || controller == nullptr)
            return;

        component->initialize (nullptr);
        controller->initialize (nullptr);
        component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
        controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~RawInstance() { end(); }

    bool made() const { return componentPoint != nullptr && controllerPoint != nullptr; }

    /** Its editor in the host's window, in the host's frame. */
    Steinberg::IPlugView* openView (HostFrame& frame, juce::Component& window)
    {
        auto* view = controller->createView (Vst::ViewType::kEditor);

        if (view != nullptr)
        {
            view->setFrame (&frame);
            view->attached ((void*) window.getPeer()->getNativeHandle(), Steinberg::kPlatformTypeX11EmbedWindowID);
        }

        return view;
    }

    static void closeView (Steinberg::IPlugView* view)
    {
        view->removed();
        view->setFrame (nullptr);
        view->release();
    }

    /** Disconnected, terminated and released, as a host ends an instance. */
    void end()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        for (auto* point : { std::exchange (componentPoint, nullptr), std::exchange (controllerPoint, nullptr) })
            if (point != nullptr)
                point->release();

        if (auto* c = std::exchange (controller, nullptr))
        {
            c->terminate();
            c->release();
        }

        if (auto* c = std::exchange (component, nullptr))
        {
            c->terminate();
            c->release();
        }
    }

private:
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};

struct EndingThread
{
    const char* name;
    bool worker; // else the host's UI thread
};

class HostedVst3Editors : public ::testing::TestWithParam<EndingThread>
{
};
} // namespace

// Two instances' editors on the host's one run loop; the host closes A's, B's stays open. The
// plug-in's descriptors stay on the loop (B's editor and every instance's tick go on), and A then
// ends on the thread that the host chooses and that holds nothing the UI thread waits for: its
// UI thread, or a worker while the UI thread runs the loop (the end waits for the plug-in's
// message thread, which the UI thread is while an editor is attached).
TEST_P (HostedVst3Editors, OneClosedWhileAnotherStaysOpenKeepsThePluginsEventsOnTheSharedLoop)
{
    RawModule module;
    ASSERT_NE (module.factory, nullptr);
    HostRunLoop loop;
    HostFrame frameA (loop), frameB (loop);
    juce::Component windowA, windowB;
    for (auto* window : { &windowA, &windowB })
    {
        window->setSize (400, 300);
        window->addToDesktop (0);
        window->setVisible (true);
    }

    auto a = std::make_unique<RawInstance> (module);
    RawInstance b (module);
    ASSERT_TRUE (a->made() && b.made());
    auto* viewA = a->openView (frameA, windowA);
    auto* viewB = b.openView (frameB, windowB);
    ASSERT_TRUE (viewA != nullptr && viewB != nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return loop.countDescriptors() > 0; }));

    RawInstance::closeView (viewA);
    EXPECT_TRUE (pumpPostedMessages());
    EXPECT_GT (loop.countDescriptors(), 0u) << "the plug-in's events left the loop with A's editor";

    if (GetParam().worker)
    {
        std::atomic<bool> ended { false };
        std::thread worker ([&] {
            a.reset();
            ended = true;
        });

        // A worker that never returns cannot be joined: the test ends the program.
        if (! pumpMessagesUntil ([&] { return ended.load(); }, 120000))
        {
            std::fprintf (stderr, "the instance ended on a worker never returned\n");
            std::_Exit (1);
        }

        worker.join();
    }
    else
    {
        a.reset();
    }

    EXPECT_GT (loop.countDescriptors(), 0u);
    RawInstance::closeView (viewB);
    b.end();
    EXPECT_TRUE (pumpPostedMessages());
}

INSTANTIATE_TEST_SUITE_P (HostedVst3, HostedVst3Editors,
                          ::testing::Values (EndingThread { "EndedOnTheUiThread", false }, EndingThread { "EndedOnAWorker", true }),
                          [] (const auto& info) { return std::string (info.param.name); });

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home; // the hosted plug-in's first tick installs its presets
    return RUN_ALL_TESTS();
}
