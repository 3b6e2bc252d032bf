/*
 * Checks that the preset-modified flag is worked out only when the processor's async update runs,
 * by comparing the current state with the last clean one, and that a change message goes out once
 * per flip of the flag. Most tests call handleAsyncUpdate themselves, so no message loop is
 * needed; the last one relies on the shared process tick to serve a request made on another
 * thread.
 */
#include "StateTestHelpers.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct CountingListener : juce::ChangeListener
{
    int messages = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
};

class PresetModified : public ::testing::Test
{
protected:
    GaldrenAudioProcessor processor;

    // Runs the pending update at once and then reads the flag, so each check sees the state as it
    // is now.
    bool modifiedAfterUpdate()
    {
        processor.handleAsyncUpdate();
        return processor.isPresetModified();
    }
};
} // namespace

TEST_F (PresetModified, FollowsTheValueAwayAndBack)
{
    EXPECT_EQ (processor.getCurrentPresetPath(), "Factory/Default");
    EXPECT_FALSE (modifiedAfterUpdate());

    setPlainValue (processor, ParameterIds::gleanBass, 8.0f);
    EXPECT_TRUE (modifiedAfterUpdate());

    setPlainValue (processor, ParameterIds::gleanBass, 5.0f);
    EXPECT_FALSE (modifiedAfterUpdate());

    // Away and back before the update runs: never seen as modified.
    setPlainValue (processor, ParameterIds::eq4k, 3.0f);
    setPlainValue (processor, ParameterIds::eq4k, 0.0f);
    EXPECT_FALSE (modifiedAfterUpdate());
}

TEST_F (PresetModified, IgnoresDeveloperValuesFastModeAndEditorProperties)
{
    // None of these three changes may mark the preset modified, even though markStateChanged asks
    // for a fresh comparison.
    setPlainValue (processor, ParameterIds::reverbRackDevLiteWidth, 0.5f);
    processor.setTunerFastMode (false);
    processor.valueTreeState.state.setProperty ("uiLastTab", 2, nullptr);
    processor.markStateChanged();
    EXPECT_FALSE (modifiedAfterUpdate());
}

TEST_F (PresetModified, UserIrSelectionCounts)
{
    processor.selectCabUserIR (1, 1);
    EXPECT_TRUE (modifiedAfterUpdate());
}

TEST_F (PresetModified, MarkingCleanTakesTheCurrentStateAndPath)
{
    setPlainValue (processor, ParameterIds::inputGain, 6.0f);
    processor.markPresetClean ("User/Mine");
    EXPECT_FALSE (modifiedAfterUpdate());
    EXPECT_EQ (processor.getCurrentPresetPath(), "User/Mine");

    // A path of only spaces falls back to Factory/Default.
    processor.markPresetClean ("  ");
    EXPECT_EQ (processor.getCurrentPresetPath(), "Factory/Default");
}

TEST_F (PresetModified, SendsOneChangeMessagePerFlipNotPerParameter)
{
    CountingListener listener;
    processor.addChangeListener (&listener);
    // Settles any pending update and message first, then zeroes the count, so only the changes
    // below are counted.
    processor.handleAsyncUpdate();
    processor.dispatchPendingMessages();
    listener.messages = 0;

    // Eight gain changes, each followed by an update, are expected to send a single message
    // because the flag flips only once.
    for (float gain = 1.0f; gain < 9.0f; gain += 1.0f)
    {
        setPlainValue (processor, ParameterIds::amp7170Gain, gain);
        processor.handleAsyncUpdate();
    }

    processor.dispatchPendingMessages();
    EXPECT_EQ (listener.messages, 1);

    // Two clean marks in a row flip the flag back once, so the count goes from 1 to 2.
    processor.markPresetClean ("User/A");
    processor.markPresetClean ("User/B");
    processor.handleAsyncUpdate();
    processor.dispatchPendingMessages();
    EXPECT_EQ (listener.messages, 2);

    processor.removeChangeListener (&listener);
}

// A change made on a host's own thread asks for the update without posting from that thread;
// the process tick serves it.
TEST_F (PresetModified, ChangeOnAnotherThreadIsServedByTheProcessTick)
{
    TemporaryHome home; // the first tick installs presets
    dispatchPendingMessages();
    // Nothing is pending beforehand, so the check after the join shows that the other thread
    // posted nothing.
    ASSERT_FALSE (processor.isUpdatePending());

    std::thread host ([this] { setPlainValue (processor, ParameterIds::gleanBass, 8.0f); });
    host.join();

    EXPECT_FALSE (processor.isUpdatePending());
    EXPECT_TRUE (pumpMessagesUntil ([this] { return processor.isPresetModified(); }));
}
