/*
 * Tests TunerSession against a real processor that is fed a steady 220 Hz sine, one block at a
 * time. Opening a session starts the tuner and applies the caller's remembered mute choice, which
 * the session holds by reference and writes back when the panel's MUTE button changes it.
 * Destroying the session stops the tuner and clears the mute. Close requests from the panel only
 * run after the message loop is pumped, so the close callback may delete the session itself. The
 * fixture prepares the processor in SetUp, and playBlock keeps a running sample count so the tone
 * stays continuous from block to block.
 */
#include "editor/TunerSession.h"

#include "processor/GaldrenAudioProcessor.h"
#include "support/MessagePump.h"
#include "support/Signals.h"
#include "support/SyntheticMouse.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
// The same rate and block size are used to prepare the processor and to generate the tone; 20
// blocks of 256 samples at 48000 Hz come to about 107 ms of audio.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Searches only the direct children, in child order, and compares the button text exactly; returns
// nullptr when no button matches, which the callers assert on.
juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

/** A prepared processor fed a steady tone, block by block. */
class OpenTuner : public ::testing::Test
{
protected:
    // Both calls get the same rate and block size, so every buffer playBlock builds matches what
    // the processor was prepared for.
    void SetUp() override
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** The output peak of one block. */
    float playBlock()
    {
        // Both channels get the same 0.4-amplitude sine, and the phase comes from played + i, so
        // the second block starts at sample 256 and continues the wave without a jump.
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * (double) (played + i) / sampleRate));
        played += blockSize;

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        // The buffer is processed in place, so the magnitude taken here is the processor's output,
        // measured on channel 0 only.
        return buffer.getMagnitude (0, blockSize);
    }

    // Returns only the last block's peak, not the largest; the earlier blocks just give the output
    // time to settle.
    float peakOver (int blocks)
    {
        auto peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
            peak = playBlock();
        return peak;
    }

    // Members are built in declaration order, so the temporary home exists before the processor
    // and outlives it.
    TemporaryHome home;
    GaldrenAudioProcessor processor;
    juce::int64 played = 0;
};

TEST_F (OpenTuner, EditorClosingWhileTheTunerMutesStopsTheTunerAndTheNextBlockSounds)
{
    ASSERT_GT (peakOver (20), 0.01f) << "the tone passes before the tuner opens";

    // Starting at true makes the session open with the mute on.
    bool rememberedMute = true;
    auto session = std::make_unique<TunerSession> (processor, rememberedMute, [] {});
    EXPECT_TRUE (processor.isTunerRunning());
    EXPECT_TRUE (processor.tunerMutesOutput);
    EXPECT_TRUE (session->getPanel().isMuteOn());
    // Exactly 0.0f means every sample of the last block is silenced, not just attenuated.
    EXPECT_EQ (peakOver (20), 0.0f) << "muted while the tuner runs";

    session.reset(); // the editor goes away with the tuner open
    EXPECT_FALSE (processor.isTunerRunning());
    EXPECT_FALSE (processor.tunerMutesOutput);
    // The very first block after the session goes must already carry sound, with no settling time.
    EXPECT_GT (playBlock(), 0.0f);
    EXPECT_GT (peakOver (20), 0.01f);
}

TEST_F (OpenTuner, MuteChoiceIsRememberedForTheNextOpeningButNeverLeftOn)
{
    bool rememberedMute = true;
    std::vector<bool> heard;

    {
        TunerSession session (processor, rememberedMute, [] {});
        auto* mute = findButton (session.getPanel(), "MUTE");
        ASSERT_NE (mute, nullptr);
        // triggerClick delivers the click through a posted message, so the test pumps messages
        // until the processor's flag changes.
        mute->triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! processor.tunerMutesOutput; }));
        EXPECT_FALSE (rememberedMute);
        EXPECT_GT (peakOver (20), 0.01f) << "the tuner listens without muting";

        mute->triggerClick();
        // The flag is read with load() so that the lambda returns a plain bool.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return processor.tunerMutesOutput.load(); }));
        EXPECT_TRUE (rememberedMute);
        // Ends with the mute off, so the values checked after the scope are those of the last
        // click.
        mute->triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! processor.tunerMutesOutput; }));
    }
    EXPECT_FALSE (rememberedMute);
    EXPECT_FALSE (processor.tunerMutesOutput);

    // Opens with the flag the earlier session wrote back as false, so the tuner runs without
    // muting.
    TunerSession reopened (processor, rememberedMute, [] {});
    EXPECT_FALSE (reopened.getPanel().isMuteOn());
    EXPECT_FALSE (processor.tunerMutesOutput);
    EXPECT_TRUE (processor.isTunerRunning());
}

TEST_F (OpenTuner, PanelSettingsReachTheProcessor)
{
    bool rememberedMute = true;
    TunerSession session (processor, rememberedMute, [] {});
    auto& panel = session.getPanel();
    // Gives the panel a known layout, so that the point (100, 60) below lands where the test
    // expects the title.
    panel.setSize (608, 400);

    panel.mouseUp (makeMouseEvent (panel, { 100.0f, 60.0f })); // the title
    EXPECT_FALSE (processor.getTunerFastMode());

    // The session must have set the panel's setReferenceHz before the test can call it.
    ASSERT_TRUE (panel.setReferenceHz);
    panel.setReferenceHz (452.0f);
    EXPECT_EQ (processor.getTunerReferencePitch(), 452.0f);
    EXPECT_EQ (panel.getReferenceHz(), 452.0f);
}

TEST_F (OpenTuner, ClosingFromThePanelIsPostedSoTheOwnerMayDeleteIt)
{
    // A real desktop window gives sendMouseThroughPeer a peer to deliver the click through, as a
    // user's click would arrive.
    juce::Component window;
    window.setBounds (100, 100, 608, 400);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    bool rememberedMute = true;
    int closes = 0;
    std::unique_ptr<TunerSession> session;
    // The close callback deletes the session that owns the panel, which is only possible if the
    // close runs after the button's handler has returned.
    session = std::make_unique<TunerSession> (processor, rememberedMute, [&] {
        ++closes;
        session.reset();
    });
    window.addAndMakeVisible (session->getPanel());
    session->getPanel().setBounds (window.getLocalBounds());

    // A real click on the "x": the close runs once the button's handler has returned.
    sendMouseThroughPeer (window, { 608 - 22, 22 }, juce::ModifierKeys::leftButtonModifier);
    sendMouseThroughPeer (window, { 608 - 22, 22 }, {});
    // Still zero right after the release: the close was posted, not run inside the click.
    EXPECT_EQ (closes, 0);
    EXPECT_NE (session, nullptr);

    // Once the posted close runs, the callback has deleted the session and the tuner has stopped
    // along with it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return closes > 0; }));
    EXPECT_EQ (session, nullptr);
    EXPECT_FALSE (processor.isTunerRunning());
    EXPECT_FALSE (processor.tunerMutesOutput);

    // A press beside the panel also closes it, posted; a press inside does not.
    TunerSession second (processor, rememberedMute, [&] { ++closes; });
    // This session is never put in a window; mouseDown is called on the panel directly.
    auto& panel = second.getPanel();
    panel.setSize (608, 400);
    // (300, 200) lies inside the 608x400 panel and (-5, 200) lies just left of it; only the second
    // press may close, and only after pumping, so the count stays 1 until then.
    panel.mouseDown (makeMouseEvent (panel, { 300.0f, 200.0f }));
    panel.mouseDown (makeMouseEvent (panel, { -5.0f, 200.0f }));
    EXPECT_EQ (closes, 1);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return closes == 2; }));
}
} // namespace
