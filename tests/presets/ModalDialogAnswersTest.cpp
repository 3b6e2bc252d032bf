/*
 * Drives the modal dialogs through keys, clicks and the host's deletion, and checks which
 * callbacks run. Each test opens a dialog on a DialogTestHost through openRecordingDialog, acts on
 * the front dialog, pumps the message loop and compares the recorded answers. Key tests also check
 * that no key reaches the host behind the overlay; double-answer tests send two answers before the
 * loop runs; lifetime tests delete the host at set points of a click's handling.
 */
#include "DialogTestHost.h"
#include "presets/HuxConfirm.h"
#include "presets/ModalDialogs.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using namespace huxDSP::presets;
using Answers = std::vector<juce::String>;
using Kind = DialogKind;

/** Where a key goes while the dialog is open: the name prompt's field has the focus, the other
    dialogs take it themselves. */
juce::Component& keyTarget (DialogTestHost& host, Kind kind)
{
    // A dialog must be open, and for a prompt its text field must exist: both pointers are
    // dereferenced unchecked.
    auto& dialog = *host.dialogs.getFrontDialog();
    if (kind == Kind::prompt)
        return *findTextField (dialog);
    return dialog;
}

/** A key as the table writes it; the framework's key objects are built inside each test. */
struct Key
{
    int code;
    int modifiers = 0;
    juce::juce_wchar character = 0;

    juce::KeyPress press() const { return { code, juce::ModifierKeys (modifiers), character }; }
};

const Key returnKey { juce::KeyPress::returnKey };
const Key escapeKey { juce::KeyPress::escapeKey };
// Escape with Shift or Ctrl is not an answer: those cases expect no callback, yet the key must
// still stop before the host.
const Key shiftEscape { juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier };
const Key ctrlEscape { juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier };
// Ctrl+J and Ctrl+M carry the line feed and carriage return characters; the notice and the
// question accept them as Return.
const Key lineFeed { 'j', juce::ModifierKeys::ctrlModifier, '\n' };
const Key carriageReturn { 'm', juce::ModifierKeys::ctrlModifier, '\r' };
const Key letterT { 't', 0, 't' };

struct KeyCase
{
    const char* name;
    Kind kind;
    Key key;
    const char* answer; // nullptr: none
};

class DialogKeys : public ::testing::TestWithParam<KeyCase>
{
};

// Keys a dialog answers run the matching callback; every other key stops at the overlay, so
// no shortcut of the host acts behind the dialog.
TEST_P (DialogKeys, AnswerOrStopAtTheOverlay)
{
    const auto& c = GetParam();
    DialogTestHost host;
    Answers answers;
    openRecordingDialog (host, c.kind, answers);

    // A taker must be found, and with keysReceived empty it lies below the host, in the dialog or
    // its overlay.
    EXPECT_NE (deliverKey (keyTarget (host, c.kind), c.key.press()), nullptr);
    EXPECT_TRUE (host.keysReceived.empty()) << "the key reached the host behind the dialog";

    ASSERT_TRUE (runPostedMessages()); // the text field answers after the key event
    // A null answer means no callback ran at all.
    EXPECT_EQ (answers, c.answer == nullptr ? Answers {} : Answers { c.answer });
}

// The prompt opens with "  Crunch \t", so PromptReturnTrims expects spaces and tab gone; F5 goes
// to the prompt's text field first and must still stop short of the host.
INSTANTIATE_TEST_SUITE_P (
    ModalDialogs,
    DialogKeys,
    ::testing::Values (
        KeyCase { "NoticeReturn", Kind::notice, returnKey, "ok" },
        KeyCase { "NoticeEscape", Kind::notice, escapeKey, "ok" },
        KeyCase { "NoticeLineFeed", Kind::notice, lineFeed, "ok" },
        KeyCase { "NoticeShiftEscape", Kind::notice, shiftEscape, nullptr },
        KeyCase { "NoticeLetter", Kind::notice, letterT, nullptr },
        KeyCase { "QuestionReturn", Kind::question, returnKey, "confirm" },
        KeyCase { "QuestionCarriageReturn", Kind::question, carriageReturn, "confirm" },
        KeyCase { "QuestionEscape", Kind::question, escapeKey, "cancel" },
        KeyCase { "QuestionShiftEscape", Kind::question, shiftEscape, nullptr },
        KeyCase { "QuestionCtrlEscape", Kind::question, ctrlEscape, nullptr },
        KeyCase { "QuestionLetter", Kind::question, letterT, nullptr },
        KeyCase { "PromptReturnTrims", Kind::prompt, returnKey, "confirm:Crunch" },
        KeyCase { "PromptEscape", Kind::prompt, escapeKey, "cancel" },
        KeyCase { "PromptFunctionKey", Kind::prompt, { juce::KeyPress::F5Key }, nullptr }),
    [] (const auto& info) { return std::string (info.param.name); });

enum class Action
{
    clickFirst, // OK or CONFIRM
    clickCancel,
    pressReturn,
    pressEscape
};

// Acts once on the front dialog as a player would: clicks the button by its text (CONFIRM on a
// prompt, OK otherwise) or sends Return or Escape where keyTarget says keys go. findButton's
// result is used unchecked, so the dialog must show that text.
void perform (DialogTestHost& host, Kind kind, Action action)
{
    auto& dialog = *host.dialogs.getFrontDialog();
    switch (action)
    {
    case Action::clickFirst:
        findButton (dialog, kind == Kind::prompt ? "CONFIRM" : "OK")->triggerClick();
        break;
    case Action::clickCancel:
        findButton (dialog, "CANCEL")->triggerClick();
        break;
    case Action::pressReturn:
        deliverKey (keyTarget (host, kind), returnKey.press());
        break;
    case Action::pressEscape:
        deliverKey (keyTarget (host, kind), escapeKey.press());
        break;
    }
}

struct DoubleAnswerCase
{
    const char* name;
    Kind kind;
    Action first;
    Action second;
    const char* answer;
};

class DoubleAnswers : public ::testing::TestWithParam<DoubleAnswerCase>
{
};

// Both answers arrive before the message loop runs (a double click, Return pressed twice):
// only the first runs a callback, and the dialog goes away.
TEST_P (DoubleAnswers, OnlyTheFirstAnswerRunsACallback)
{
    const auto& c = GetParam();
    DialogTestHost host;
    Answers answers;
    openRecordingDialog (host, c.kind, answers);

    // Both actions run before any message is pumped, so the second reaches a dialog already
    // answered but not yet removed.
    perform (host, c.kind, c.first);
    perform (host, c.kind, c.second);
    // After the dialog is gone, runPostedMessages drains what is still queued, so a callback run
    // by the second answer would be recorded before the check.
    ASSERT_TRUE (pumpMessagesUntil ([&host] { return host.dialogs.getNumOpen() == 0; }));
    ASSERT_TRUE (runPostedMessages());

    EXPECT_EQ (answers, Answers { c.answer });
    EXPECT_EQ (host.getNumChildComponents(), 0);
}

// Mixed pairs show the first answer wins: OK then CANCEL records only confirm, Escape then Return
// only cancel.
INSTANTIATE_TEST_SUITE_P (
    ModalDialogs,
    DoubleAnswers,
    ::testing::Values (
        DoubleAnswerCase { "NoticeTwoClicks", Kind::notice, Action::clickFirst, Action::clickFirst, "ok" },
        DoubleAnswerCase { "NoticeKeyThenClick", Kind::notice, Action::pressReturn, Action::clickFirst, "ok" },
        DoubleAnswerCase { "QuestionTwoClicks", Kind::question, Action::clickFirst, Action::clickFirst, "confirm" },
        DoubleAnswerCase { "QuestionOkThenCancel", Kind::question, Action::clickFirst, Action::clickCancel, "confirm" },
        DoubleAnswerCase { "QuestionEscapeThenReturn", Kind::question, Action::pressEscape, Action::pressReturn, "cancel" },
        DoubleAnswerCase { "PromptReturnTwice", Kind::prompt, Action::pressReturn, Action::pressReturn, "confirm:Crunch" },
        DoubleAnswerCase { "PromptConfirmThenEscape", Kind::prompt, Action::clickFirst, Action::pressEscape, "confirm:Crunch" }),
    [] (const auto& info) { return std::string (info.param.name); });

// The prompt's confirm callback opens a question on the same owner; afterwards the prompt must be
// gone and the question be the only open dialog, inside the host's one child.
TEST (ModalDialogs, AnswerThatOpensTheNextDialogShowsItAboveAndTheFirstGoes)
{
    DialogTestHost host;
    const auto askToOverwrite = [&host] (const juce::String& name) {
        showConfirm (host.dialogs, "Overwrite Preset?", "A preset called \"" + name + "\" already exists. Overwrite it?", nullptr, nullptr);
    };
    showNamePrompt (host.dialogs, "Save Preset", "Enter a name for the new preset", "Crunch", askToOverwrite, nullptr);

    findButton (*host.dialogs.getFrontDialog(), "CONFIRM")->triggerClick();
    // The switch may need posted messages to finish, so the test pumps until both conditions hold.
    ASSERT_TRUE (pumpMessagesUntil ([&host] { return host.dialogs.getNumOpen() == 1 && dynamic_cast<HuxConfirm*> (host.dialogs.getFrontDialog()) != nullptr; }));

    auto* question = dynamic_cast<HuxConfirm*> (host.dialogs.getFrontDialog());
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getTitleText(), "Overwrite Preset?");
    EXPECT_EQ (question->getMessage(), "A preset called \"Crunch\" already exists. Overwrite it?");
    EXPECT_EQ (host.getNumChildComponents(), 1);
    EXPECT_EQ (question->getParentComponent(), host.getChildComponent (0));
}

enum class Stage
{
    unanswered,
    clickPosted,    // the host goes before the click is handled
    removalPending, // the host goes after the answer, before the dialog's removal
};

struct LifetimeCase
{
    const char* name;
    Kind kind;
    Stage stage;
    // Callbacks expected to have run; only a host deleted after the answer is handled leaves one.
    size_t answers;
};

class DialogLifetime : public ::testing::TestWithParam<LifetimeCase>
{
};

// The host (the editor) closes while a dialog is open: its dialogs go with it, no callback runs
// afterwards and the messages still pending find nothing.
TEST_P (DialogLifetime, HostDeletedWithADialogOpen)
{
    const auto& c = GetParam();
    auto host = std::make_unique<DialogTestHost>();
    Answers answers;
    openRecordingDialog (*host, c.kind, answers);
    // SafePointers turn null when their component is deleted, which is how the test sees the
    // dialog and its parent go with the host.
    juce::Component::SafePointer<juce::Component> dialog (host->dialogs.getFrontDialog());
    juce::Component::SafePointer<juce::Component> overlay (dialog->getParentComponent());

    // triggerClick handles the click later through the message loop, so in clickPosted the host is
    // deleted while the click is still queued.
    if (c.stage != Stage::unanswered)
        perform (*host, c.kind, Action::clickFirst);
    if (c.stage == Stage::removalPending)
        juce::MessageManager::callAsync ([&host] { host.reset(); }); // handled right after the click
    else
        host.reset();

    // Draining the queue lets any pending click or removal run after the host is gone; none of it
    // may find a dialog or run a callback.
    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (host, nullptr);
    EXPECT_EQ (dialog, nullptr);
    EXPECT_EQ (overlay, nullptr);
    // For NoticeRemovalPending the click runs the ok callback before the host goes, so answers
    // holds one entry.
    EXPECT_EQ (answers.size(), c.answers);
}

INSTANTIATE_TEST_SUITE_P (
    ModalDialogs,
    DialogLifetime,
    ::testing::Values (
        LifetimeCase { "PromptUnanswered", Kind::prompt, Stage::unanswered, 0 },
        LifetimeCase { "PromptClickPosted", Kind::prompt, Stage::clickPosted, 0 },
        LifetimeCase { "PromptRemovalPending", Kind::prompt, Stage::removalPending, 1 },
        LifetimeCase { "QuestionClickPosted", Kind::question, Stage::clickPosted, 0 },
        LifetimeCase { "NoticeRemovalPending", Kind::notice, Stage::removalPending, 1 }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
