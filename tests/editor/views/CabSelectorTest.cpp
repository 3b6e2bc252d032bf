/*
 * Tests CabSelector, which picks a factory or user impulse response for one cab, on a real
 * processor. Files passed to handleChosenIrFiles are scanned on another thread, and the result
 * comes back through the message loop. Tests therefore pump messages until cab 1's
 * onOtherCabChanged fires (counted as bankReplacements) or until the scanner's test hooks report a
 * posted result. Both selectors share the processor's single user bank, while each keeps its own
 * index parameter. Notices and the menu open as components over a host, window or editor. The
 * beforePostingForTests hook can park a scan until it is cancelled, to check that overtaken,
 * destroyed or stopped scans change nothing.
 */
#include "editor/GaldrenAudioProcessorEditor.h"
#include "editor/views/CabSelector.h"
#include "editor/views/CabView.h"
#include "editor/views/cab/UserIrNotice.h"
#include "presets/HuxOK.h"
#include "presets/ModalOverlay.h"
#include "processor/FactoryIRs.h"
#include "processor/GaldrenAudioProcessor.h"
#include "support/ActiveWindow.h"
#include "support/MessagePump.h"
#include "support/OpenNotices.h"
#include "support/SyntheticMouse.h"
#include "support/TemporaryHome.h"
#include "support/UserIrFiles.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using IrMode = CabSelector::IrMode;

/** A processor, its two cab selectors and a folder of impulse-response files. */
class CabSelectors : public ::testing::Test
{
protected:
    // Members are already built when the constructor runs, so the folder and both selectors exist
    // here; both selectors get the 384x44 size they have in the editor.
    CabSelectors()
    {
        irs.createDirectory();
        for (auto* selector : { &cab1, &cab2 })
            selector->setBounds (0, 0, 384, 44);
        // Only cab 1 is counted; none of the tests count cab 2's replacements.
        cab1.onOtherCabChanged = [this] { ++bankReplacements; };
        // Counts every result cab 1's scanner posts, including scans that load nothing, which is
        // how a scan is told apart from a cancelled chooser.
        cab1.getScanner().afterPostingForTests = [this] { ++postedScans; };
    }

    // Deletes the folder and every file the tests wrote into it.
    ~CabSelectors() override { irs.deleteRecursively(); }

    // Creates any missing subfolders, then writes a short IR file of 64 samples at the given path
    // and returns it.
    juce::File ir (const juce::String& relativePath)
    {
        const auto file = irs.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        return writeIrFile (file, 1, 64);
    }

    /** Publishes a bank of the given files directly, as a preset load would. */
    void publish (const juce::StringArray& names)
    {
        // Each name becomes bank/<name>.wav, loaded at once on this thread and handed straight to
        // the processor, so no selector scan runs and bankReplacements does not move.
        juce::StringArray paths;
        for (const auto& name : names)
            paths.add (ir ("bank/" + name + ".wav").getFullPathName());
        auto loaded = UserIrFileLoader::loadFiles (paths);
        processor.setUserIRBank (std::move (loaded.irs));
    }

    /** Chooses files through a selector and waits until its scan has been applied. */
    void choose (CabSelector& selector, const juce::Array<juce::File>& chosen)
    {
        // If the wait times out, the ASSERT only returns from this helper, and the test goes on to
        // fail on its own checks.
        const auto before = bankReplacements;
        selector.handleChosenIrFiles (chosen);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return bankReplacements > before; }));
    }

    // The hook runs on the scan thread: it flags that the scan has reached the point of posting,
    // then spins until the scan is cancelled. reached is held by reference, so the caller's flag
    // must outlive the scan.
    static void holdScanUntilCancelled (CabSelector& selector, std::atomic<bool>& reached)
    {
        selector.getScanner().beforePostingForTests = [&reached] (const std::atomic<bool>& cancelled) {
            reached = true;
            while (! cancelled)
                std::this_thread::yield();
        };
    }

    // Busy-waits with no timeout until the scan thread sets the flag.
    static void waitFor (const std::atomic<bool>& flag)
    {
        while (! flag)
            std::this_thread::yield();
    }

    TemporaryHome home;
    GaldrenAudioProcessor processor;
    juce::TemporaryFile temporary;
    // The temporary file's path is used as a directory, made in the constructor.
    juce::File irs = temporary.getFile();
    std::atomic<int> postedScans{ 0 }; // cab 1's scan thread counts here: it must outlive the selectors
    // Declared after postedScans, so both selectors are destroyed before the counter their scan
    // threads write to.
    CabSelector cab1{ processor, "cab1Index", "CAB 1" };
    CabSelector cab2{ processor, "cab2Index", "CAB 2" };
    int bankReplacements = 0;
};

// Returns the plain index value, which is 1-based for factory responses.
float cabIndexValue (GaldrenAudioProcessor& processor, const char* id)
{
    return processor.valueTreeState.getRawParameterValue (id)->load();
}

// Factory indices run from 1 to the count. A new cab 1 sits on 1, previous from 1 wraps to the
// last entry, and next from the last entry wraps back to 1.
TEST_F (CabSelectors, StartInFactoryModeOnTheirParameterAndTheArrowsWrapRound)
{
    const auto last = CabSelector::getNumFactoryIrs();
    ASSERT_EQ (last, getFactoryIRCount());
    EXPECT_EQ (cab1.irMode, IrMode::factory);
    EXPECT_EQ (cab1.getComboBox().getNumItems(), last) << "one item per factory response";
    EXPECT_EQ (cab1.getSelectedIndex(), 1);
    EXPECT_EQ (cab2.getSelectedIndex(), juce::roundToInt (cabIndexValue (processor, "cab2Index")));
    EXPECT_EQ (cab1.getComboBox().getText(), getFactoryIRs().front().name);

    cab1.selectPrevious();
    EXPECT_EQ (cab1.getSelectedIndex(), last);
    EXPECT_EQ (cabIndexValue (processor, "cab1Index"), (float) last) << "the attachment writes the parameter";
    cab1.selectNext();
    EXPECT_EQ (cab1.getSelectedIndex(), 1);
    // A selection makes the selector flash at the current clock time.
    EXPECT_TRUE (cab1.isFlashing (UiClock::nowMs()));

    // A factory pick writes the index parameter, and the user index stays 0, which the tests read
    // as no user response.
    cab1.selectFactoryIr (12);
    EXPECT_EQ (cabIndexValue (processor, "cab1Index"), 12.0f);
    EXPECT_EQ (processor.getCabUserIRIndex (1), 0);
}

// With three files: select 3, next wraps to 1, previous wraps back to 3, then previous again gives
// 2. User indices are 1-based, so the name shown is names[index - 1].
TEST_F (CabSelectors, UserModeShowsTheBankEntryAndTheArrowsWrapRound)
{
    publish ({ "one", "two", "three" });
    cab1.setIrMode (IrMode::user);
    EXPECT_EQ (cab1.irMode, IrMode::user);

    struct Step
    {
        std::function<void()> act;
        int expected;
    };
    // Each step's action is followed by the same checks on the selected index, the processor and
    // the combo box.
    const Step steps[] = {
        { [&] { cab1.selectUserIr (3); },
          3 },
        { [&] { cab1.selectNext(); },
          1 },
        { [&] { cab1.selectPrevious(); },
          3 },
        { [&] { cab1.selectPrevious(); },
          2 },
    };

    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (cab1.getSelectedIndex(), step.expected);
        EXPECT_EQ (processor.getCabUserIRIndex (1), step.expected);
        EXPECT_EQ (cab1.getComboBox().getText(), "User: " + processor.getUserIRNames()[step.expected - 1]);
        EXPECT_EQ (cab1.getComboBox().getSelectedId(), 0) << "no factory item is selected in user mode";
    }

    // Index 9 lies beyond the 3-file bank: the processor keeps the 9, but the box shows the
    // generic "User cabs" text.
    cab1.selectUserIr (9);
    EXPECT_EQ (cab1.getComboBox().getText(), "User cabs");
    EXPECT_EQ (processor.getCabUserIRIndex (1), 9);

    // Once the bank is emptied, asking for user mode leaves the selector in factory mode and
    // resets the user index to 0.
    processor.setUserIRBank ({});
    cab1.setIrMode (IrMode::user);
    EXPECT_EQ (cab1.irMode, IrMode::factory) << "an empty bank has no user mode";
    EXPECT_EQ (processor.getCabUserIRIndex (1), 0);
}

TEST_F (CabSelectors, RefreshTakesTheProcessorsChoiceWithTidiedSpaces)
{
    // The file name carries extra whitespace; the box must show it tidied to exactly the expected
    // text.
    auto tabbed = UserIrFileLoader::loadFiles ({ writeIrFile (irs.getChildFile (juce::String (juce::CharPointer_UTF8 ("Big\t\xc2\xa0Room .wav"))), 1, 64).getFullPathName() });
    processor.setUserIRBank (std::move (tabbed.irs));
    // Puts cab 2 on user entry 1 behind the selector's back; refreshFromProcessor must pick it up.
    processor.selectCabUserIR (2, 1);

    cab2.refreshFromProcessor();
    EXPECT_EQ (cab2.irMode, IrMode::user);
    EXPECT_EQ (cab2.getComboBox().getText(), "User: Big Room");

    // Back to factory with the parameter at 5; a refresh must show factory entry 5.
    processor.selectCabFactoryIR (2);
    processor.valueTreeState.getParameter ("cab2Index")->setValueNotifyingHost (processor.valueTreeState.getParameter ("cab2Index")->convertTo0to1 (5.0f));
    cab2.refreshFromProcessor();
    EXPECT_EQ (cab2.irMode, IrMode::factory);
    EXPECT_EQ (cab2.getSelectedIndex(), 5);
}

TEST_F (CabSelectors, AChosenFileLoadsItsFolderAndSelectsItself)
{
    ir ("room/Zed.wav");
    const auto chosen = ir ("room/apple.wav");
    ir ("room/b.aiff");
    ir ("room/sub/deeper.wav");

    choose (cab1, { chosen });

    // One chosen file brings in the whole folder, .aiff included, but not the subfolder. In the
    // expected order apple is entry 2, which becomes cab 1's selection.
    EXPECT_EQ (processor.getUserIRNames(), juce::StringArray ({ "Zed", "apple", "b" }));
    EXPECT_EQ (cab1.irMode, IrMode::user);
    EXPECT_EQ (cab1.getSelectedIndex(), 2);
    EXPECT_EQ (processor.getCabUserIRIndex (1), 2);
    EXPECT_EQ (cab1.getComboBox().getText(), "User: apple");
    EXPECT_EQ (processor.getCabUserIRIndex (2), 0) << "the other cab stays on its factory response";
}

TEST_F (CabSelectors, ChoicesThatLoadNothingChangeNothing)
{
    publish ({ "kept" });
    cab1.setIrMode (IrMode::user);
    // Each in a folder of its own: one chosen file stands for every file beside it.
    const auto text = irs.getChildFile ("notes/text.txt");
    // A text file with a .wav name, so the file type alone cannot reject it.
    const auto fake = irs.getChildFile ("fakes/fake.wav");
    text.getParentDirectory().createDirectory();
    fake.getParentDirectory().createDirectory();
    text.replaceWithText ("not audio");
    fake.replaceWithText ("not audio either");

    // Each case pairs the chosen files with whether a scan should run; a cancelled chooser passes
    // no files and starts none.
    const std::pair<juce::Array<juce::File>, bool> cases[] = {
        { {}, false },      // the chooser was cancelled
        { { text }, true }, // the chosen file is not an audio file
        { { fake }, true }, // nothing reads as audio
    };

    // Counts the scans that should have run, for the check after the loop.
    auto scans = 0;
    for (const auto& [chosen, scanned] : cases)
    {
        // Snapshot taken before the call, so the wait below sees only this case's posting.
        const auto posted = postedScans.load();
        cab1.handleChosenIrFiles (chosen);
        if (scanned)
        {
            ++scans;
            ASSERT_TRUE (pumpMessagesUntil ([&] { return postedScans > posted; }));
        }
        ASSERT_TRUE (pumpPostedMessages()); // the scan's result has been handled
        EXPECT_EQ (processor.getUserIRNames(), juce::StringArray ("kept"));
        EXPECT_EQ (cab1.irMode, IrMode::user);
        // Nothing is left open after a choice that loads nothing.
        EXPECT_EQ (cab1.getFileChooser(), nullptr);
    }

    cab1.getScanner().cancel(); // waits for a scan that is still running
    EXPECT_EQ (postedScans.load(), scans) << "a cancelled chooser starts no scan";
    // None of the three choices replaced the bank.
    EXPECT_EQ (bankReplacements, 0);
}

/** The selectors on a host component, which the notices lie over. */
class CabSelectorNotices : public CabSelectors
{
protected:
    CabSelectorNotices()
    {
        // Large enough for the notices that lie over the selectors.
        host.setSize (992, 720);
        host.addAndMakeVisible (cab1);
        host.addAndMakeVisible (cab2);
    }

    /** The notices open on the host, the newest last. */
    std::vector<huxDSP::presets::HuxOK*> notices() { return openNotices (host); }

    /** Chooses files for cab 1 and waits for the notice that follows. */
    huxDSP::presets::HuxOK* chooseAndWaitForNotice (const juce::Array<juce::File>& chosen)
    {
        // Counts the notices first, then waits for one more; returns nullptr on timeout so that
        // the caller asserts.
        const auto before = notices().size();
        cab1.handleChosenIrFiles (chosen);
        if (! pumpMessagesUntil ([&] { return notices().size() > before; }))
            return nullptr;
        return notices().back();
    }

    /** Answers the newest notice with Return and waits until it has gone. */
    void answerNotice()
    {
        // Return goes to the newest notice, and the wait lasts until the count drops.
        const auto before = notices().size();
        notices().back()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return notices().size() < before; }));
    }

    juce::Component host;
};

// Run once for each entry of badIrFiles(); each entry makes a bad file and names its refusal.
class RefusedUserIr : public CabSelectorNotices, public ::testing::WithParamInterface<BadIrFile>
{
};

// Cab 1 plays "MyCab16" and cab 2 "Other"; the player picks a bad file in a folder that also
// holds good ones. Nothing changes, and a notice names the file and the reason.
TEST_P (RefusedUserIr, ChangesNothingAndTheNoticeSaysWhichFileAndWhy)
{
    publish ({ "MyCab", "MyCab16", "Other" });
    cab1.selectUserIr (2);
    cab2.selectUserIr (3);
    // Snapshot of the bank's paths, to check that the refused choice left it untouched.
    const auto bankBefore = processor.getUserIRPaths();

    ir ("picked/Good A.wav");
    ir ("picked/Good B.wav");
    // The bad file sits in a folder with two good files, and the whole choice is still refused:
    // nothing from the folder is loaded.
    const auto bad = GetParam().make (irs.getChildFile ("picked"));

    const auto* notice = chooseAndWaitForNotice ({ bad });
    ASSERT_NE (notice, nullptr) << "no notice";

    EXPECT_EQ (processor.getUserIRPaths(), bankBefore) << "the bank stays";
    EXPECT_EQ (bankReplacements, 0);
    EXPECT_EQ (cab1.irMode, IrMode::user);
    EXPECT_EQ (cab2.irMode, IrMode::user);
    EXPECT_EQ (processor.getCabUserIRIndex (1), 2);
    EXPECT_EQ (processor.getCabUserIRIndex (2), 3);
    EXPECT_EQ (cab1.getComboBox().getText(), "User: MyCab16");
    EXPECT_EQ (cab1.getFileChooser(), nullptr);

    EXPECT_EQ (notice->getTitleText(), "IR not loaded");
    EXPECT_TRUE (notice->getMessage().contains (bad.getFileName())) << notice->getMessage();
    // The message must carry both the file's name and the description of its kind of refusal.
    EXPECT_TRUE (notice->getMessage().contains (UserIrNotice::describe (GetParam().refusal))) << notice->getMessage();
    // Exactly one notice, even though the folder holds three files.
    EXPECT_EQ (notices().size(), 1u);

    // Answered, so no notice is left open when the fixture is torn down.
    answerNotice();
}

// Each instance is named after its parameter's name.
INSTANTIATE_TEST_SUITE_P (
    CabSelector,
    RefusedUserIr,
    ::testing::ValuesIn (badIrFiles()),
    [] (const auto& info) { return std::string (info.param.name); });

// A chosen file that loads brings its folder; the files of the folder that could not be loaded
// are listed, the first few by name and the rest counted.
TEST_F (CabSelectorNotices, TheFilesLeftOutOfAFolderAreListed)
{
    // Two good files and five bad ones: Broken is text, Cut is cut short, Long is 32000 samples at
    // 8000 Hz (4 s, over the 3 s limit), and Quiet and Zero make up the "2 more". Only the first
    // three bad files are named, in the order shown.
    const auto chosen = ir ("mixed/Close Mic.wav");
    ir ("mixed/Room.wav");
    irs.getChildFile ("mixed/Broken.wav").replaceWithText ("not audio");
    cutShort (ir ("mixed/Cut.wav"), 10);
    writeIrFile (irs.getChildFile ("mixed/Long.wav"), 1, 8000 * 4, 8000.0);
    writeIrFile (irs.getChildFile ("mixed/Quiet.wav"), 1, 64, 48000.0, 0.0f);
    irs.getChildFile ("mixed/Zero.wav").create();

    const auto* notice = chooseAndWaitForNotice ({ chosen });
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (processor.getUserIRNames(), juce::StringArray ({ "Close Mic", "Room" }));
    EXPECT_EQ (cab1.irMode, IrMode::user);
    EXPECT_EQ (cab1.getComboBox().getText(), "User: Close Mic");
    // The folder loaded, so the bank was replaced exactly once despite the five refusals.
    EXPECT_EQ (bankReplacements, 1);
    EXPECT_EQ (notice->getTitleText(), "Some IRs not loaded");
    EXPECT_EQ (notice->getMessage(), "5 files were not loaded:\n"
                                     "Broken.wav (not a WAV or AIFF file)\n"
                                     "Cut.wav (damaged or cut short)\n"
                                     "Long.wav (longer than 3 seconds)\n"
                                     "and 2 more.");
    answerNotice();

    // A folder of bad files only, one without any audio file, a file that has gone: nothing
    // changes.
    cutShort (ir ("bad/One.wav"), 10);
    // Written at zero level, like Quiet above, which the expected message reports as silent.
    writeIrFile (irs.getChildFile ("bad/Two.wav"), 1, 64, 48000.0, 0.0f);
    // The folder holds only a text file, so it has no audio file at all.
    irs.getChildFile ("empty/notes.txt").create();
    // gone.wav is never created, so choosing it fails to open.
    const struct
    {
        juce::File chosen;
        const char* title;
        const char* message;
    } cases[] = {
        { irs.getChildFile ("bad"), "No IRs loaded", "None of the 2 files could be loaded:\nOne.wav (damaged or cut short)\nTwo.wav (silent)" },
        { irs.getChildFile ("empty"), "No IRs loaded", "\xe2\x80\x9c" "empty\xe2\x80\x9d holds no WAV or AIFF files." },
        { irs.getChildFile ("gone.wav"), "IR not loaded", "\xe2\x80\x9c" "gone.wav\xe2\x80\x9d was not loaded: could not be opened.\nBoth cabs keep what they play." },
    };

    // Each case leaves the bank and cab 1 as they were, and the notice is answered before the next
    // case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen.getFileName());
        notice = chooseAndWaitForNotice ({ c.chosen });
        ASSERT_NE (notice, nullptr);
        EXPECT_EQ (notice->getTitleText(), c.title);
        EXPECT_EQ (notice->getMessage(), juce::String (juce::CharPointer_UTF8 (c.message)));
        EXPECT_EQ (processor.getUserIRNames(), juce::StringArray ({ "Close Mic", "Room" }));
        EXPECT_EQ (cab1.getComboBox().getText(), "User: Close Mic");
        answerNotice();
    }
    // Still the single replacement from the first choice.
    EXPECT_EQ (bankReplacements, 1);
}

TEST_F (CabSelectors, LoadingForOneCabKeepsTheOtherOnItsFileOrPutsItOnFactory)
{
    // The first bank puts "second" at entry 2, where cab 2 is then placed.
    publish ({ "first", "second", "third" });
    processor.selectCabUserIR (2, 2); // "second"
    cab2.refreshFromProcessor();

    // A new bank that still holds cab 2's file, at another position.
    const auto second = irs.getChildFile ("bank/second.wav");
    // Choosing two files from different folders builds the bank from just those files, not from
    // their folders, which gives aaa then second.
    const auto extra = ir ("bank2/aaa.wav");
    // Cab 2 is kept on its file, which is entry 2 of the new bank.
    choose (cab1, { extra, second });
    EXPECT_EQ (processor.getUserIRNames(), juce::StringArray ({ "aaa", "second" }));
    EXPECT_EQ (processor.getCabUserIRIndex (2), 2);

    // One that does not: cab 2 falls back to its factory response.
    choose (cab1, { extra });
    // "second" is gone from the new bank, so cab 2's user index drops to 0, meaning factory.
    EXPECT_EQ (processor.getUserIRNames(), juce::StringArray ("aaa"));
    EXPECT_EQ (processor.getCabUserIRIndex (2), 0);
    // One replacement for each of the two choices.
    EXPECT_EQ (bankReplacements, 2);
}

TEST_F (CabSelectors, AResultOvertakenByASecondChoiceIsNeverPublished)
{
    const auto first = ir ("first/one.wav");
    const auto second = ir ("second/two.wav");
    std::atomic<bool> firstRead{ false };
    // The first scan is parked just before it posts its result.
    holdScanUntilCancelled (cab1, firstRead);
    cab1.handleChosenIrFiles ({ first });
    // Cleared so the second choice's scan posts without being held.
    cab1.getScanner().beforePostingForTests = nullptr;
    waitFor (firstRead);

    // The second choice cancels the parked scan, which lets it finish; its stale result must then
    // be dropped.
    choose (cab1, { second });
    ASSERT_TRUE (pumpPostedMessages());
    // Only the second scan's bank was applied.
    EXPECT_EQ (bankReplacements, 1);
    EXPECT_EQ (processor.getUserIRNames(), juce::StringArray ("two"));
}

TEST_F (CabSelectors, DestroyingASelectorMidScanIsSafeAndAppliesNothing)
{
    std::atomic<bool> read{ false };
    {
        // Shares cab1Index with the fixture's cab 1 but counts into the same bankReplacements
        // through its own callback.
        CabSelector doomed{ processor, "cab1Index", "CAB 1" };
        doomed.onOtherCabChanged = [this] { ++bankReplacements; };
        holdScanUntilCancelled (doomed, read);
        doomed.handleChosenIrFiles ({ ir ("late/late.wav") });
        // The scan is parked when the scope ends, so the destructor must release it; otherwise the
        // hook would spin forever and the scope would never end.
        waitFor (read);
    }
    // Handles anything the destroyed selector's scan posted; none of it may be applied.
    ASSERT_TRUE (pumpPostedMessages());
    EXPECT_EQ (bankReplacements, 0);
    EXPECT_TRUE (processor.getUserIRNames().isEmpty());
}

TEST_F (CabSelectors, TheMenuListsTheCurrentModesResponses)
{
    struct Case
    {
        const char* label;
        std::function<void()> setUp;
        int numItems, tickedItem;
        bool reloadEnabled;
    };
    // Three fixed rows come first: "Select User IRs", "Reload Factory IRs" and a separator, then
    // one row per response.
    const auto factoryItems = 3 + CabSelector::getNumFactoryIrs();
    // The ticked row is the entry's index plus 2: factory 3 ticks row 5, user 1 row 3, user 4 row
    // 6. A 4-file bank gives 3 + 4 = 7 rows.
    const Case cases[] = {
        { "factory 3", [&] { cab1.selectFactoryIr (3); }, factoryItems, 3 + 2, true },
        { "factory 12", [&] { cab1.selectFactoryIr (12); }, factoryItems, 12 + 2, true },
        { "user 1", [&] { publish ({ "a", "b", "c", "d" }); cab1.selectUserIr (1); }, 7, 3, true },
        { "user 4", [&] { cab1.selectUserIr (4); }, 7, 6, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        c.setUp();
        const auto request = cab1.makeIrMenuRequest();
        ASSERT_EQ ((int) request.items.size(), c.numItems);
        EXPECT_EQ (request.items[0].text, "Select User IRs");
        EXPECT_EQ (request.items[1].text, "Reload Factory IRs");
        EXPECT_EQ (request.items[1].enabled, c.reloadEnabled);
        EXPECT_TRUE (request.items[2].separator);
        // The menu opens scrolled to the ticked row.
        EXPECT_EQ (request.initialRow, c.tickedItem) << "the ticked entry is the row brought into view";
        for (int i = 3; i < c.numItems; ++i)
            EXPECT_EQ (request.items[(size_t) i].ticked, i == c.tickedItem) << i;
    }

    // Choosing an item selects it for this cab.
    auto request = cab1.makeIrMenuRequest();
    // The loop ends in user mode with four files, so row 4 is user entry 2.
    request.items[4].action();
    EXPECT_EQ (processor.getCabUserIRIndex (1), 2);

    cab1.selectFactoryIr (1);
    request = cab1.makeIrMenuRequest();
    // In factory mode row 3 + 6 is factory entry 7, whose text is the name at position 6 of the
    // 0-based factory list.
    request.items[3 + 6].action();
    EXPECT_EQ (cab1.getSelectedIndex(), 7);
    EXPECT_EQ (request.items[3 + 6].text, getFactoryIRs()[6].name);
}

// In the editor's window the notice lies over the whole editor and holds the keyboard, so that
// Return answers it, as it answers the preset dialogs.
TEST (FocusedEditorWindowUserIrNotice, ARefusedFileIsReportedOverTheEditorAndReturnAnswersIt)
{
    // The editor writes its settings under this temporary home.
    TemporaryHome home;
    GaldrenAudioProcessor processor;
    GaldrenAudioProcessorEditor editor{ processor };
    editor.setTopLeftPosition (40, 40);
    ASSERT_TRUE (showAsActiveWindow (editor));
    // The tab that holds the cab view.
    editor.setActiveTab (2);

    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    writeIrFile (folder.getFile().getChildFile ("Good.wav"), 1, 64);
    // 4800 samples cut short by 100, so the loader refuses the file.
    const auto bad = cutShort (writeIrFile (folder.getFile().getChildFile ("Bad.wav"), 1, 4800), 100);

    // Looks only among the editor's direct children.
    const auto overlay = [&editor]() -> huxDSP::presets::ModalOverlay* {
        for (auto* child : editor.getChildren())
            if (auto* found = dynamic_cast<huxDSP::presets::ModalOverlay*> (child))
                return found;
        return nullptr;
    };

    auto& selector = editor.getCabView().getCabSelector (1);
    selector.handleChosenIrFiles ({ bad });
    // The overlay must both exist and hold keyboard focus before Return is sent.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return overlay() != nullptr && overlay()->getDialog()->hasKeyboardFocus (true); }));
    EXPECT_EQ (overlay()->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (overlay()->getDialog()->getTitleText(), "IR not loaded");

    // Return is sent through the editor's peer, as a real key press would arrive.
    editor.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return overlay() == nullptr; }));
    // Nothing loaded, so cab 1 stays in factory mode.
    EXPECT_EQ (selector.irMode, IrMode::factory);
    EXPECT_TRUE (processor.getUserIRNames().isEmpty());
    // Deletes the folder together with the two files written into it.
    folder.getFile().deleteRecursively();
}

/** The first component of type T in root or beneath it. */
template <typename T>
T* findDescendant (juce::Component& root)
{
    // Checks the root itself first, then each child depth-first, and returns the first match
    // found.
    if (auto* found = dynamic_cast<T*> (&root))
        return found;
    for (auto* child : root.getChildren())
        if (auto* found = findDescendant<T> (*child))
            return found;
    return nullptr;
}

TEST_F (CabSelectors, TheChooserOpensInTheBanksFolderElseTheLastOneChosenElseTheDocuments)
{
    // The fallback folder, created under the temporary home.
    const auto documents = home.getFolder().getChildFile ("Documents");
    documents.createDirectory();
    const auto chosenFolder = irs.getChildFile ("chosen");
    const auto bankFolder = irs.getChildFile ("bank");

    // The folder the chooser shows when it opens.
    const auto openChooser = [this] {
        // Opens a modal dialog; the file browser's root is the folder it shows. The helper returns
        // an empty File if no browser is found.
        cab1.chooseUserIrs();
        auto* dialog = juce::Component::getCurrentlyModalComponent();
        auto* browser = dialog != nullptr ? findDescendant<juce::FileBrowserComponent> (*dialog) : nullptr;
        return browser != nullptr ? browser->getRoot() : juce::File();
    };

    struct Step
    {
        const char* label;
        std::function<void()> act;
        juce::File expected;
    };
    // Order of preference: the bank's folder, then the folder last chosen, then Documents. Each
    // step's action is applied before the chooser is opened.
    const Step steps[] = {
        { "nothing chosen yet", [] {}, documents },
        { "a file chosen: its folder is the bank's", [&] { choose (cab1, { ir ("chosen/a.wav") }); }, chosenFolder },
        { "a bank from elsewhere, as a preset loads it", [&] { publish ({ "b" }); }, bankFolder },
        { "an empty bank: the folder last chosen", [&] { processor.setUserIRBank ({}); }, chosenFolder },
        { "a bank whose folder has gone", [&] { publish ({ "b" }); bankFolder.deleteRecursively(); }, chosenFolder },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.label);
        step.act();
        EXPECT_EQ (openChooser().getFullPathName(), step.expected.getFullPathName());
    }

    // The last folder is kept with the settings, for the next run.
    processor.setUserIRBank ({});
    // A new selector with an empty bank can only learn the last folder from the saved settings.
    CabSelector later{ processor, "cab2Index", "CAB 2" };
    later.chooseUserIrs();
    auto* dialog = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (dialog, nullptr);
    auto* browser = findDescendant<juce::FileBrowserComponent> (*dialog);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), chosenFolder);
    // The settings file written under the temporary home.
    EXPECT_TRUE (home.getFolder().getChildFile (".config/GALDREN/Editor.settings").existsAsFile());
}

/** The selectors in a window, as the editor shows them. */
class FocusedCabSelectorWindow : public CabSelectors
{
protected:
    FocusedCabSelectorWindow()
    {
        // The window at (40, 10), 900x1000, with cab 1 at (50, 100) inside it.
        window = std::make_unique<juce::Component>();
        window->setBounds (40, 10, 900, 1000);
        cab1.setTopLeftPosition (50, 100);
        window->addAndMakeVisible (cab1);
        EXPECT_TRUE (showAsActiveWindow (*window));
    }

    // A press and then a release, both through the window's peer, as a real click.
    void click (juce::Component& target, juce::Point<int> point)
    {
        sendMouseThroughPeer (target, point, juce::ModifierKeys::leftButtonModifier);
        sendMouseThroughPeer (target, point, {});
    }

    std::unique_ptr<juce::Component> window;
};

TEST_F (FocusedCabSelectorWindow, AClickOnTheBoxOpensTheMenuWhichKeepsTheSelectorLit)
{
    // The click lands in the middle of the selector's bounds.
    click (*window, cab1.getBounds().getCentre());
    ASSERT_TRUE (cab1.menuOpen);
    EXPECT_FALSE (cab1.getComboBox().isPopupActive()) << "the combo box's own list never opens";
    EXPECT_TRUE (cab1.isFlashing (UiClock::nowMs()));

    // The menu is the window's newest child.
    auto* box = dynamic_cast<juce::CallOutBox*> (window->getChildComponent (window->getNumChildComponents() - 1));
    ASSERT_NE (box, nullptr);

    // The child count stays at 2 (cab 1 and the box), so no second menu opened.
    cab1.showIrMenu();
    EXPECT_EQ (window->getNumChildComponents(), 2) << "a second request while open does nothing";

    // An item click selects and closes the menu, which lets the selector go dark again.
    click (*window, box->getPosition() + juce::Point<int> (60, 4 + 4 * 28 + 14));
    // 4 + 4 * 28 + 14 = 130 px into the box: a 4 px top, four 28 px rows, then the middle of the
    // fifth row. That row is index 4, factory entry 2.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! cab1.menuOpen; }));
    EXPECT_EQ (cab1.getSelectedIndex(), 2);
}

TEST_F (FocusedCabSelectorWindow, TheMenuPointsAtTheBoxNudgedAwayFromTheWindowEdge)
{
    window->addAndMakeVisible (cab2);
    cab2.setTopLeftPosition (500, 100);

    const auto left = cab1.makeIrMenuRequest();
    EXPECT_EQ (left.parent, window.get());
    // Cab 1 sits near the window's left edge: its 320x44 anchor starts 32 px into the selector and
    // moves 22 px further right, giving x 104.
    EXPECT_EQ (left.anchor, juce::Rectangle<int> (50 + 32 + 22, 100, 320, 44));
    // Cab 2 sits nearer the right edge: its anchor moves 24 px left instead, giving 500 + 32 - 24
    // = 508.
    EXPECT_EQ (cab2.makeIrMenuRequest().anchor, juce::Rectangle<int> (500 + 32 - 24, 100, 320, 44));
}

// The menu opens with the ticked entry in view, whichever entry it is, in both modes and for
// both cabs: 22 factory responses and a bank of 20 files are longer than the 15 rows shown.
TEST_F (FocusedCabSelectorWindow, TheMenuOpensWithTheCurrentEntryInView)
{
    window->addAndMakeVisible (cab2);
    cab2.setTopLeftPosition (500, 100);

    // Twenty names, "ir 01" to "ir 20", more than the 15 rows the menu shows.
    juce::StringArray bank;
    for (int i = 1; i <= 20; ++i)
        bank.add ("ir " + juce::String (i).paddedLeft ('0', 2));
    ASSERT_GT (CabSelector::getNumFactoryIrs(), 15);

    struct Case
    {
        const char* label;
        int cab;
        std::function<void (CabSelector&)> select;
    };
    const auto factory = [] (int id) { return [id] (CabSelector& s) { s.selectFactoryIr (id); }; };
    // The bank is published only when its size differs, so the user cases after the first reuse
    // it.
    const auto user = [&] (int index) { return [this, &bank, index] (CabSelector& s) {
        if (processor.getUserIRNames().size() != bank.size())
            publish (bank);
        s.selectUserIr (index);
    }; };
    const auto last = CabSelector::getNumFactoryIrs();
    const Case cases[] = {
        { "cab 1, first factory entry", 1, factory (1) },
        { "cab 1, middle factory entry", 1, factory (11) },
        { "cab 1, last factory entry but one", 1, factory (last - 1) },
        { "cab 1, last factory entry", 1, factory (last) },
        { "cab 2, first factory entry", 2, factory (1) },
        { "cab 2, last factory entry", 2, factory (last) },
        { "cab 1, first user entry", 1, user (1) },
        { "cab 1, middle user entry", 1, user (10) },
        { "cab 1, last user entry", 1, user (20) },
        { "cab 2, last user entry", 2, user (20) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto& selector = c.cab == 2 ? cab2 : cab1;
        c.select (selector);

        const auto items = selector.makeIrMenuRequest().items;
        // Finds the ticked row among the request's items; the assert checks that one was found.
        const auto ticked = (int) std::distance (items.begin(), std::find_if (items.begin(), items.end(), [] (const auto& item) { return item.ticked; }));
        ASSERT_LT (ticked, (int) items.size());

        click (*window, selector.getBounds().getCentre());
        // SafePointer, so that a box deleted when the menu closes does not leave a dangling
        // pointer.
        juce::Component::SafePointer<juce::CallOutBox> box (dynamic_cast<juce::CallOutBox*> (juce::Component::getCurrentlyModalComponent()));
        ASSERT_NE (box, nullptr);
        juce::ListBox* list = nullptr;
        // The ListBox is a child of the box's first child, its content component.
        for (auto* part : box->getChildComponent (0)->getChildren())
            if (auto* found = dynamic_cast<juce::ListBox*> (part))
                list = found;
        ASSERT_NE (list, nullptr);

        const auto shown = list->getViewport()->getBounds();
        // The second argument asks for the row's position relative to the list box, the same space
        // as the viewport bounds.
        const auto row = list->getRowPosition (ticked, true);
        EXPECT_TRUE (shown.contains (row)) << "row " << ticked << " at " << row.toString() << ", shown " << shown.toString();

        // The menu is closed and the test waits until the selector sees it closed, before the next
        // case opens it again.
        huxDSP::presets::closeSharedMenu (box);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! selector.menuOpen; }));
    }
}

TEST_F (FocusedCabSelectorWindow, ClosingTheEditorWithTheMenuOpenLeavesNothingBehind)
{
    auto doomed = std::make_unique<CabSelector> (processor, "cab2Index", "CAB 2");
    doomed->setBounds (450, 100, 384, 44);
    window->addAndMakeVisible (*doomed);
    doomed->showIrMenu();
    ASSERT_TRUE (doomed->menuOpen);

    // The editor goes while the menu is open; the next click anywhere must find nothing of it.
    doomed.reset();
    // The window goes right after the selector, while the menu is still open.
    window.reset();
    juce::Component other;
    other.setBounds (100, 100, 200, 200);
    ASSERT_TRUE (showAsActiveWindow (other));
    click (other, { 50, 50 });
    // A click in another window must end the modal state left by the menu.
    EXPECT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    // Runs anything still posted by the destroyed menu.
    ASSERT_TRUE (pumpPostedMessages());
}

TEST_F (FocusedCabSelectorWindow, AStoppedScanLeavesTheNewerChooserOpen)
{
    std::atomic<bool> read{ false };
    // Parks cab 1's scan before it posts.
    holdScanUntilCancelled (cab1, read);
    cab1.handleChosenIrFiles ({ ir ("old/old.wav") });
    waitFor (read);

    cab1.chooseUserIrs(); // stops the scan, whose result is then posted
    ASSERT_NE (cab1.getFileChooser(), nullptr);
    // The stopped scan's posted result runs here; it must neither close the newer chooser nor
    // change the bank.
    ASSERT_TRUE (pumpPostedMessages());
    EXPECT_NE (cab1.getFileChooser(), nullptr);
    EXPECT_TRUE (processor.getUserIRNames().isEmpty());
    EXPECT_EQ (bankReplacements, 0);
}
} // namespace
