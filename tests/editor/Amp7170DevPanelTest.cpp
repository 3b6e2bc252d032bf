/*
 * Tests the developer card on a card of the editor's size. The checks cover the order, defaults
 * and geometry of its sixteen rows, and choice buttons that cycle, wrap and clamp. The cab EQ text
 * toggle must broadcast a change message rather than mark the voicing dirty. Sliders write into
 * the processor, but a refresh writes nothing back, and the card follows the processor only while
 * it shows. Components are found by their exact top-left corner, so moving a row shows up as a
 * null lookup.
 */
#include "editor/Amp7170DevPanel.h"

#include "processor/GaldrenAudioProcessor.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using DevPanel = GaldrenAudioProcessorEditor::Amp7170DevPanel;

/** Counts the change messages a broadcaster delivers. */
struct ChangeCounter : juce::ChangeListener
{
    // Counts every delivered change message.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** The card as the editor lays it out: the window's width, 60 % of its height. */
class DevCard : public ::testing::Test
{
protected:
    // 432 is 60 % of a height of 720.
    void SetUp() override { card.setBounds (0, 0, 992, 432); }

    /** The component whose top-left corner is at (x, y) of the card. */
    template <typename Type>
    Type* at (int x, int y)
    {
        // Returns the first child at that exact corner that is also of the requested type, so a
        // label and a slider sharing a row are told apart.
        for (auto* child : card.getChildren())
            if (child->getPosition() == juce::Point<int> (x, y))
                if (auto* typed = dynamic_cast<Type*> (child))
                    return typed;
        return nullptr;
    }

    // On this card of width 992 the value column is at x 880.
    juce::Label* valueLabelAt (int y) { return at<juce::Label> (card.getWidth() - 112, y); }
    // Switch and choice buttons sit at x 170, in the same column as the sliders.
    juce::TextButton* buttonAt (int y) { return at<juce::TextButton> (170, y); }

    TemporaryHome home;
    GaldrenAudioProcessor processor;
    DevPanel card { processor };
};

TEST_F (DevCard, RowsShowSlidersThenSwitchesThenChoicesWithTheDefaultValues)
{
    // The rows are 24 pixels apart from y 30, so the sixteenth row is at 30 + 15 × 24 = 390.
    const struct
    {
        const char* name;
        int y;
        bool slider;
        const char* value;
    } rows[] = {
        { "S1", 30, true, "2.30" },
        { "S2", 54, true, "1.30" },
        { "S3", 78, true, "2.00" },
        { "S4 Gain", 102, true, "0.90" },
        { "S4 Sat", 126, true, "2.30" },
        { "S0 Gain", 150, true, "0.0%" },
        { "HPF after S1", 174, true, "150 Hz" },
        { "LPF after S1", 198, true, "7500 Hz" },
        { "Inverter Gain", 222, true, "1.10" },
        { "Pre Bloom Mult", 246, true, "0.30" },
        { "Post Bloom Mult", 270, true, "0.30" },
        { "S4 Stage", 294, false, "ON" },
        { "Triode", 318, false, "NEWtriode" },
        { "Cab EQ Text", 342, false, "HIDE" },
        { "MID Position", 366, false, "POST PA" },
        { "Treble Mode", 390, false, "BELL" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto* name = at<juce::Label> (12, row.y);
        ASSERT_NE (name, nullptr);
        EXPECT_EQ (name->getText(), row.name);

        auto* value = valueLabelAt (row.y);
        ASSERT_NE (value, nullptr);
        EXPECT_EQ (value->getText(), row.value);

        if (row.slider)
        {
            auto* slider = at<juce::Slider> (170, row.y);
            ASSERT_NE (slider, nullptr);
            // 992 - 290 leaves 702 pixels for each slider.
            EXPECT_EQ (slider->getWidth(), 992 - 290);
        }
        else
        {
            auto* button = buttonAt (row.y);
            ASSERT_NE (button, nullptr);
            EXPECT_EQ (button->getButtonText(), row.value);
        }
    }

    // The last value label ends at 410, so labels are 20 high and fit within the card's 432.
    EXPECT_EQ (valueLabelAt (390)->getBottom(), 410);
    // Three components per row, plus one more child.
    EXPECT_EQ (card.getNumChildComponents(), 1 + 16 * 3);
}

TEST_F (DevCard, ChoiceButtonsCycleAndWrapAndMarkTheVoicingDirty)
{
    auto* mid = buttonAt (366);
    auto* treble = buttonAt (390);
    ASSERT_NE (mid, nullptr);
    ASSERT_NE (treble, nullptr);

    // The default is POST PA, index 4, so the first click wraps to PRE S3 and the sixth wraps
    // again. (click + 5) % 5 equals click for the first five clicks and 0 for the sixth.
    const char* expectedMid[] = { "PRE S3", "POST S3", "POST BLOOM", "POST PI", "POST PA", "PRE S3" };
    for (int click = 0; click < 6; ++click)
    {
        // Cleared before each click, so each check sees only that click's effect.
        processor.voicingDirty = false;
        mid->onClick();
        EXPECT_EQ (mid->getButtonText(), expectedMid[click]);
        EXPECT_EQ (valueLabelAt (366)->getText(), expectedMid[click]);
        EXPECT_EQ (processor.midPosition.load(), (click + 5) % 5);
        EXPECT_TRUE (processor.voicingDirty);
    }

    for (const auto* expected : { "SHELF", "BELL", "SHELF" })
    {
        treble->onClick();
        EXPECT_EQ (treble->getButtonText(), expected);
    }
    // The clicks go from BELL to SHELF, BELL and SHELF, so SHELF is 1.
    EXPECT_EQ (processor.trebleMode.load(), 1);

    // A value out of the list reads as its nearest end.
    processor.midPosition = -3;
    card.refreshRows();
    EXPECT_EQ (mid->getButtonText(), "PRE S3");
    processor.midPosition = 9;
    card.refreshRows();
    // -3 reads as the first choice and 9 as the last.
    EXPECT_EQ (mid->getButtonText(), "POST PA");
}

TEST_F (DevCard, CabEqTextSendsAChangeMessageInsteadOfMarkingTheVoicingDirty)
{
    ChangeCounter changes;
    processor.addChangeListener (&changes);
    processor.voicingDirty = false;

    auto* cabEqText = buttonAt (342);
    ASSERT_NE (cabEqText, nullptr);
    cabEqText->onClick();
    // The change message is delivered asynchronously, so it is dispatched before counting.
    processor.dispatchPendingMessages();

    EXPECT_EQ (changes.count, 1);
    EXPECT_FALSE (processor.voicingDirty);
    // The default was HIDE, and one click shows the text.
    EXPECT_FALSE (processor.hideCabEqText);
    EXPECT_EQ (cabEqText->getButtonText(), "SHOW");

    auto* triode = buttonAt (318);
    triode->onClick();
    processor.dispatchPendingMessages();
    // The triode click sends no change message and marks the voicing dirty instead.
    EXPECT_EQ (changes.count, 1);
    EXPECT_TRUE (processor.voicingDirty);
    EXPECT_FALSE (processor.newTriode);
    EXPECT_EQ (triode->getButtonText(), "OLDtriode");

    // Removed before the counter is destroyed at the end of the test.
    processor.removeChangeListener (&changes);
}

TEST_F (DevCard, SlidersWriteTheirValueButARefreshWritesNothingBack)
{
    auto* s1 = at<juce::Slider> (170, 30);
    ASSERT_NE (s1, nullptr);
    EXPECT_EQ (s1->getMinimum(), 0.5);
    EXPECT_EQ (s1->getMaximum(), 4.0);

    // A synchronous notification makes the write to the processor happen inside setValue.
    s1->setValue (3.1, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.s1Gain.load(), 3.1f);
    EXPECT_TRUE (processor.voicingDirty);
    EXPECT_EQ (valueLabelAt (30)->getText(), "3.10");

    // Values off the sliders' grid, as another card or a test might leave them.
    processor.voicingDirty = false;
    processor.s1Gain = 2.3456f;
    processor.hpfAfterS1 = 150.4f;
    card.refreshRows();
    // Values off the grid stay unrounded; only the label rounds, showing 150.4 as 150 Hz.
    EXPECT_EQ (processor.s1Gain.load(), 2.3456f);
    EXPECT_EQ (processor.hpfAfterS1.load(), 150.4f);
    EXPECT_FALSE (processor.voicingDirty);
    EXPECT_EQ (valueLabelAt (174)->getText(), "150 Hz");

    // Showing, the card follows changes made elsewhere on its own.
    card.setVisible (true);
    processor.s2Gain = 3.25f;
    // The visible card picks up the change asynchronously, so messages are pumped until the label
    // shows it.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return valueLabelAt (54)->getText() == "3.25"; }));
    // Following a change made elsewhere does not mark the voicing dirty.
    EXPECT_FALSE (processor.voicingDirty);
}

// Hidden, the card reads nothing and wakes nobody; it reads the values at once when it shows.
TEST_F (DevCard, FollowsTheProcessorOnlyWhileItShows)
{
    // A new card starts hidden and not following.
    ASSERT_FALSE (card.isVisible());
    EXPECT_FALSE (card.isFollowingTheProcessor());

    processor.s3Gain = 1.5f;
    card.setVisible (true);
    EXPECT_TRUE (card.isFollowingTheProcessor());
    // The value is read at the moment the card shows, without any pumping.
    EXPECT_EQ (valueLabelAt (78)->getText(), "1.50");

    card.setVisible (false);
    EXPECT_FALSE (card.isFollowingTheProcessor());
}
} // namespace
