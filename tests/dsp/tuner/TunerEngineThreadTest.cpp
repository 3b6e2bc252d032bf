#include "dsp/tuner/TunerEngine.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr double sampleRate = 44100.0;

/** A 110 Hz tone in blocks, continuing from block to block. */
struct ToneSource
{
    void fill (std::vector<float>& block)
    {
        for (auto& s : block)
        {
            s = 0.3f * (float) std::sin (phase);
            phase = std::fmod (phase + juce::MathConstants<double>::twoPi * 110.0 / sampleRate, juce::MathConstants<double>::twoPi);
        }
    }

    double phase = 0.0;
};

/** Pushes blocks into the queue from its own thread, as the audio thread does, a little faster
    than real time (a full queue would drop blocks and break the tone). */
struct Producer
{
    explicit Producer (TunerFifo& fifoToFeed) : fifo (fifoToFeed), thread ([this] { loop(); }) {}

    ~Producer()
    {
        stop = true;
        thread.join();
    }

    void loop()
    {
        std::vector<float> block (256);
        ToneSource tone;
        while (! stop.load())
        {
            tone.fill (block);
            fifo.push (block.data(), (int) block.size());
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    TunerFifo& fifo;
    std::atomic<bool> stop { false };
    std::thread thread;
};

TEST (TunerEngineThread, PublishesFromItsThreadAndExitsWhenAsked)
{
    TunerFifo fifo (19845);
    TunerResult result;
    TunerEngine engine (&fifo, &result);
    engine.prepare (sampleRate);
    engine.setFastMode (false);

    Producer producer (fifo);
    ASSERT_TRUE (engine.startThread());
    EXPECT_EQ (engine.getThreadName(), "TunerEngine");

    auto reading = result.read();
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (! reading.valid && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (10);
        reading = result.read();
    }
    EXPECT_TRUE (reading.valid);
    EXPECT_EQ (reading.midiNote, 45);

    engine.signalThreadShouldExit();
    EXPECT_TRUE (engine.waitForThreadToExit (1000));
}

// Run under ThreadSanitizer (build with -DGALDREN_SANITIZE=thread): any report fails the run.
TEST (TunerEngineThread, StartStopAndDestructionWhileTheQueueIsFed)
{
    TunerFifo fifo (19845);
    TunerResult result;
    Producer producer (fifo);

    std::atomic<bool> reading { true };
    std::thread editor ([&] {
        while (reading.load())
        {
            const auto r = result.read();
            EXPECT_TRUE (r.midiNote >= 0 && r.midiNote <= 127);
            std::this_thread::yield();
        }
    });

    for (int generation = 0; generation < 4; ++generation)
    {
        TunerEngine engine (&fifo, &result);
        engine.prepare (sampleRate);

        for (int cycle = 0; cycle < 5; ++cycle)
        {
            fifo.resetCounters();
            engine.resetTrackingState();
            ASSERT_TRUE (engine.startThread());
            engine.setFastMode (cycle % 2 == 0);
            engine.setReferencePitch (430.0f + (float) cycle);
            juce::Thread::sleep (3);
            engine.signalThreadShouldExit();
            EXPECT_TRUE (engine.waitForThreadToExit (1000));
        }

        // Left running, or asked to exit without waiting: the destructor waits for the thread.
        ASSERT_TRUE (engine.startThread());
        juce::Thread::sleep (2);
        if (generation % 2 == 0)
        {
            engine.signalThreadShouldExit();
            engine.waitForThreadToExit (0);
        }
    }

    reading = false;
    editor.join();
}
} // namespace
