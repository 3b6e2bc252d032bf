/*
 * Tests the audio path of GaldrenAudioProcessor. An unprepared instance must output silence and
 * count no samples. processBlock must not allocate, and must not let NaN or infinity reach an
 * output, while parameters change every block. Host automation on a separate audio thread must
 * neither allocate nor leave an async update pending. The parameterised fixture runs each layout
 * at host block sizes 256 and 700. Its play head reports a playing transport, and the tuner is
 * started and muting. The threaded test hands turns between the audio thread and the message
 * thread through one atomic flag.
 */
#include "ProcessorRunner.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/Signals.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace processorrunner;

namespace
{
// Reports a running transport at 133 bpm on every call, so each block sees a host that is playing.
class PlayingHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (133.0);
        info.setIsPlaying (true);
        return info;
    }
};

struct SmokeCase
{
    Layout layout;
    int hostBlockSize; // the prepared size is 256: larger host blocks are split
};

// Lets gtest print a failing case as the layout name followed by the block size, e.g. the name
// then 700.
void PrintTo (const SmokeCase& c, std::ostream* os)
{
    *os << c.layout.name << c.hostBlockSize;
}

// Builds the cross product: each layout once at the prepared size 256 and once at 700. That gives
// twice as many cases as layouts.
std::vector<SmokeCase> smokeCases()
{
    std::vector<SmokeCase> cases;

    for (const auto& layout : layouts)
        for (const auto hostBlockSize : { 256, 700 })
            cases.push_back ({ layout, hostBlockSize });

    return cases;
}

class ProcessorSmoke : public ::testing::TestWithParam<SmokeCase>
{
protected:
    void SetUp() override
    {
        processor.setPlayHead (&playHead);
        // The play head is set before prepare. 256 is the smaller host size, so only the 700 cases
        // split blocks.
        prepare (processor, GetParam().layout, 48000.0, 256);
        processor.startTuner();
        // Starts true; changeParameters flips it on blocks 0, 16, 32 and 48, so over 64 blocks it
        // is off, on, off, on in 16-block stretches.
        processor.tunerMutesOutput = true;
    }

    void TearDown() override { processor.setPlayHead (nullptr); }

    /** Moves eight parameters (on this thread, outside any count), so every block takes dirty
        groups and runs full or rack refreshes. The layout's mode stays. */
    void changeParameters (int block)
    {
        const auto& parameters = processor.getParameters();
        auto* mode = processor.valueTreeState.getParameter ("monoStereoMode");

        for (int i = 0; i < 8; ++i)
            if (auto* parameter = parameters[(block * 8 + i) % parameters.size()]; parameter != mode)
                parameter->setValueNotifyingHost (std::fmod (0.37f * (float) block + 0.11f * (float) i, 1.0f));

        // Set on blocks 0, 5, 10 and so on, so voicing refreshes are mixed in with the parameter
        // changes.
        processor.voicingDirty = block % 5 == 0;

        if (block % 16 == 0)
            processor.tunerMutesOutput = ! processor.tunerMutesOutput;
    }

    PlayingHead playHead;
    GaldrenAudioProcessor processor;
};
} // namespace

// The input is filled with 0.5, so an exact zero magnitude shows the buffer was cleared rather
// than passed through.
TEST (GaldrenAudioProcessor, SilentBeforePrepare)
{
    GaldrenAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 256);

    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (processor.processedSampleCount.load(), 0);
}

TEST_P (ProcessorSmoke, NoAllocationWhileParametersChangeEveryBlock)
{
    const auto hostBlockSize = GetParam().hostBlockSize;
    const auto input = testsignals::pluckedString (48000.0, 110.0, hostBlockSize);
    // JUCE processes in place, so the buffer needs the larger of the input and output channel
    // counts.
    juce::AudioBuffer<float> buffer (std::max (GetParam().layout.ins, GetParam().layout.outs), hostBlockSize);
    juce::MidiBuffer midi;
    std::size_t allocations = 0;

    for (int block = 0; block < 64; ++block)
    {
        changeParameters (block);

        // processBlock overwrites the buffer, so the input is copied back into every channel
        // before each block.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, input.data(), hostBlockSize);

        // Only processBlock runs inside the count's scope. The scope ends each iteration and its
        // total is added up.
        ScopedAllocationCount count;
        processor.processBlock (buffer, midi);
        allocations += count.count();
    }

    EXPECT_EQ (allocations, 0u);
}

TEST_P (ProcessorSmoke, NonFiniteInputNeverReachesTheOutput)
{
    const auto hostBlockSize = GetParam().hostBlockSize;
    const auto outs = GetParam().layout.outs;
    juce::AudioBuffer<float> buffer (std::max (GetParam().layout.ins, outs), hostBlockSize);
    juce::MidiBuffer midi;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };

    for (int block = 0; block < 48; ++block)
    {
        changeParameters (block);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < hostBlockSize; ++i)
                buffer.setSample (c, i, i % 17 == 0 ? bad[(size_t) (block + i) % 3] : 0.5f * std::sin (0.05f * (float) i));

        processor.processBlock (buffer, midi);

        // Only output channels are checked, since channels past outs carry input only.
        for (int c = 0; c < outs; ++c)
            ASSERT_TRUE (testsignals::allFinite (buffer.getReadPointer (c), hostBlockSize)) << "block " << block << ", channel " << c;
    }

    // Bad samples do not stick in the meters: without audio they fall to zero.
    for (int tick = 0; tick < 200; ++tick)
        processor.decayMetersWhenIdle();

    // Exact zero is required: 200 idle decay ticks must bring even a meter that saw infinity all
    // the way down.
    EXPECT_EQ (processor.inputMeter.value(), 0.0f);
    EXPECT_EQ (processor.outputMeter.value(), 0.0f);
}

// Names each case as layout name, "Block", then the host block size.
INSTANTIATE_TEST_SUITE_P (GaldrenAudioProcessor, ProcessorSmoke, ::testing::ValuesIn (smokeCases()), [] (const auto& info) {
    return std::string (info.param.layout.name) + "Block" + std::to_string (info.param.hostBlockSize);
});

// A VST3 host applies automation inside its process call, on its audio thread, while the message
// thread runs: nothing there may post a message (JUCE allocates, locks and writes a pipe for it).
TEST (GaldrenAudioProcessor, HostAutomationOfEveryParameterPostsAndAllocatesNothingOnTheAudioThread)
{
    TemporaryHome home; // the message thread runs the first tick, which installs presets
    GaldrenAudioProcessor processor;
    prepare (processor, layouts[2], 48000.0, 128);

    juce::Array<juce::AudioProcessorParameter*> automatable;

    for (auto* parameter : processor.getParameters())
        if (parameter->isAutomatable())
            automatable.add (parameter);

    // 8 parameters per block over 400 blocks is 3200 changes, so 97 automatable parameters are
    // each cycled about 33 times.
    ASSERT_EQ (automatable.size(), 97);

    // The two threads take turns, the message thread first, so a message that a block posted is
    // still pending when the block ends.
    constexpr int numBlocks = 400;
    // audioTurn starts false so the message thread goes first. stop lets the audio thread leave
    // its wait if the deadline passes.
    std::atomic<bool> audioTurn { false }, stop { false };
    std::atomic<int> blocksDone { 0 };
    std::size_t allocations = 0;
    int blocksThatPosted = 0;

    std::thread audio ([&] {
        const auto input = testsignals::pluckedString (48000.0, 110.0, 128);
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            while (! audioTurn && ! stop)
                std::this_thread::yield();

            if (stop)
                return;

            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input.data(), 128);

            {
                ScopedAllocationCount count;

                for (int i = 0; i < 8; ++i)
                    automatable[(block * 8 + i) % automatable.size()]->setValueNotifyingHost (std::fmod (0.37f * (float) block + 0.11f * (float) i, 1.0f));

                processor.processBlock (buffer, midi);
                allocations += count.count();
            }

            // Checked before the turn is handed back, while the message thread is still waiting,
            // so an update this block posted is still pending here.
            blocksThatPosted += processor.isUpdatePending() ? 1 : 0;
            ++blocksDone;
            audioTurn = false;
        }
    });

    // The message thread runs only between blocks (its async updates, the timer serving requests).
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    // The 20-second deadline turns a stuck handoff into a failure instead of a hang.
    while (blocksDone < numBlocks && juce::Time::getMillisecondCounter() < deadline)
    {
        if (audioTurn)
        {
            std::this_thread::yield();
            continue;
        }

        dispatchPendingMessages();
        audioTurn = true;
    }

    // Read before stop is set, since stop also ends the audio thread early.
    const auto finished = blocksDone == numBlocks;
    stop = true;
    audio.join();

    EXPECT_TRUE (finished);
    EXPECT_EQ (blocksThatPosted, 0);
    EXPECT_EQ (allocations, 0u);
}
