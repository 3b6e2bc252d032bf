#include "StateTestHelpers.h"
#include "processor/ProcessTick.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
using Tick = juce::SharedResourcePointer<ProcessTick>;
} // namespace

// The descriptor's periods reach the message thread through its loop, until the timer stops.
TEST (MessageLoopTimer, CallsBackOnTheMessageThreadWhileRunning)
{
    int calls = 0;
    bool onMessageThread = true;
    MessageLoopTimer timer ([&] {
        ++calls;
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    });
    EXPECT_FALSE (timer.isRunning());

    timer.start (ProcessTick::periodMs);
    EXPECT_TRUE (timer.isRunning());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return calls >= 3; }));
    EXPECT_TRUE (onMessageThread);

    timer.stop();
    EXPECT_FALSE (timer.isRunning());
}

// Subscribers tick in the order they came; one that comes during a tick starts with the next,
// one that ends during a tick (its own call included) is not called again, and the ticks stop
// with the last one.
TEST (ProcessTick, CallsItsSubscribersInOrderAndStopsWithTheLast)
{
    Tick tick;
    ASSERT_EQ (tick->getNumSubscriptions(), 0);
    EXPECT_FALSE (tick->isTicking());

    std::vector<juce::String> calls;
    std::unique_ptr<ProcessTick::Subscription> first, second, late;
    first = std::make_unique<ProcessTick::Subscription> ([&] { calls.push_back ("first"); });
    EXPECT_TRUE (tick->isTicking());
    second = std::make_unique<ProcessTick::Subscription> ([&] {
        calls.push_back ("second");
        if (late == nullptr)
            late = std::make_unique<ProcessTick::Subscription> ([&] {
                calls.push_back ("late");
                late.reset();
            });
    });

    tick->tickNow();
    EXPECT_EQ (calls, (std::vector<juce::String> { "first", "second" }));

    calls.clear();
    tick->tickNow();
    EXPECT_EQ (calls, (std::vector<juce::String> { "first", "second", "late" }));
    EXPECT_EQ (late, nullptr);
    EXPECT_EQ (tick->getNumSubscriptions(), 2);

    first.reset();
    EXPECT_TRUE (tick->isTicking());
    second.reset();
    EXPECT_EQ (tick->getNumSubscriptions(), 0);
    EXPECT_FALSE (tick->isTicking());
}

// However many processors a host holds, they share the process's one tick, and one tick takes up
// what each was asked on another thread; none keeps a timer of its own.
TEST (ProcessTick, EightProcessorsShareOneTickThatTakesUpTheirRequestsFromOtherThreads)
{
    TemporaryHome home; // the first tick installs the presets
    Tick tick;
    std::vector<std::unique_ptr<GaldrenAudioProcessor>> processors;
    for (int i = 0; i < 8; ++i)
        processors.push_back (std::make_unique<GaldrenAudioProcessor>());
    EXPECT_EQ (tick->getNumSubscriptions(), 8);
    EXPECT_TRUE (tick->isTicking());

    tick->tickNow();
    dispatchPendingMessages();
    for (auto& processor : processors)
        ASSERT_FALSE (processor->isPresetModified());

    std::thread host ([&] {
        for (auto& processor : processors)
            setPlainValue (*processor, ParameterIds::gleanBass, 8.0f);
    });
    host.join();
    for (auto& processor : processors)
        ASSERT_FALSE (processor->isUpdatePending()) << "nothing is posted from the host's thread";

    tick->tickNow();
    for (size_t i = 0; i < processors.size(); ++i)
        EXPECT_TRUE (processors[i]->isPresetModified()) << "processor " << i;

    processors.clear();
    EXPECT_FALSE (tick->isTicking());
}
