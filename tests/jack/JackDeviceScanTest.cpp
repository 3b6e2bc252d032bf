// The program's JACK device list on a real server that stops answering (SIGSTOP): a client opened
// on it waits until it goes on, so the scan waits on a thread of its own and the message thread,
// the settings panel's among them, goes on; the list the late scan finds comes when it answers.

#include "support/ChildProgram.h"
#include "support/JackServer.h"
#include "support/MessagePump.h"

#include "standalone/JackDeviceType.h"
#include "standalone/SettingsLookAndFeel.h"
#include "standalone/StyledAudioDeviceSelector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace juce::galdren_standalone;

namespace
{
bool listsMetronome (const juce::ComboBox& box)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == "metro")
            return true;

    return false;
}

/** A server whose clients all wait: it goes on as soon as `returned` says the frozen call has
    ended, or after a generous deadline if it never does, so a wrong build fails instead of hanging. */
class FrozenServer
{
public:
    explicit FrozenServer (JackServer& server)
        : jack (server)
    {
        EXPECT_TRUE (jack.freeze());
        rescue = std::thread ([this] {
            if (! pollUntil ([this] { return returned.load(); }, 60000))
            {
                rescued = true;
                jack.thaw();
            }
        });
    }

    ~FrozenServer() { thaw(); }

    /** The frozen call has returned; the server still waits. True when it returned by itself. */
    bool callReturned()
    {
        returned = true;
        if (rescue.joinable())
            rescue.join();
        return ! rescued.load();
    }

    void thaw()
    {
        callReturned();
        jack.thaw();
    }

private:
    JackServer& jack;
    std::atomic<bool> returned { false }, rescued { false };
    std::thread rescue;
};

class JackDeviceScan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (jack.isReady()) << "jackd (Debian's jackd2) must run its dummy driver here";

        auto type = JackDeviceType::create();
        ASSERT_NE (type, nullptr);
        manager.addAudioDeviceType (std::move (type));
        manager.setCurrentAudioDeviceType ("JACK", true);
        ASSERT_EQ (manager.initialise (1, 2, nullptr, false), "");
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    }

    /** A client with an output port ("metro"), which a scan lists as an input device. */
    void startMetronome()
    {
        metronome = std::make_unique<ChildProgram> (juce::StringArray { "jack_metro", "-b", "600", "-D", "20" });
        ASSERT_TRUE (pollUntil ([] { return runTool ({ "jack_lsp" }).output.contains ("metro:600_bpm"); }));
    }

    JackServer jack;
    std::unique_ptr<ChildProgram> metronome;
    juce::AudioDeviceManager manager;
};

TEST_F (JackDeviceScan, ThePanelsRescanGoesOnWhileTheServerIsFrozenAndShowsTheListItAnswersLater)
{
    juce::PropertySet settings;
    SettingsLookAndFeel lookAndFeel;
    StyledAudioDeviceSelector selector (manager, 2, lookAndFeel, &settings);
    ASSERT_FALSE (listsMetronome (selector.inputDeviceBox));

    startMetronome();
    {
        FrozenServer frozen (jack);
        selector.refreshDeviceSelector();
        ASSERT_TRUE (frozen.callReturned());

        // The last known list stands meanwhile, and the panel still pumps its messages.
        EXPECT_FALSE (listsMetronome (selector.inputDeviceBox));
        EXPECT_TRUE (pumpPostedMessages());
        selector.refreshDeviceSelector();
    }

    EXPECT_TRUE (pumpMessagesUntil ([&] { return listsMetronome (selector.inputDeviceBox); }));
}

TEST_F (JackDeviceScan, TheTypeEndsWithoutWaitingForAScanOfAFrozenServer)
{
    manager.closeAudioDevice();
    auto& types = manager.getAvailableDeviceTypes();
    ASSERT_EQ (types.size(), 1);

    FrozenServer frozen (jack);
    types.getFirst()->scanForDevices();
    manager.removeAudioDeviceType (types.getFirst());
    ASSERT_TRUE (frozen.callReturned());

    // The scan thread goes on with what it shares once the server answers.
    frozen.thaw();
    EXPECT_TRUE (pollUntil ([] { return runTool ({ "jack_lsp" }).exitCode == 0; }));
}
} // namespace
