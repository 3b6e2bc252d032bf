/*
 * Drives the preset controller's save and delete flows against a fake preset store and checks
 * three results per case: the dialogs the user sees in order, the current preset afterwards and
 * the file contents left in the store. Each FlowCase lists steps that either open a flow or act on
 * the front dialog. After each step the posted messages are run so the dialogs can react. The
 * front dialog is then turned into one line of text and recorded if it is new or has changed. A
 * second test destroys the controller while a clicked dialog's answer is still queued and checks
 * that nothing reaches the store.
 */
#include "DialogTestHost.h"
#include "presets/HuxConfirm.h"
#include "presets/HuxNamePrompt.h"
#include "presets/HuxOK.h"
#include "presets/PresetBar.h"
#include "presets/PresetController.h"
#include "support/FakePresetProvider.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using huxDSP::presets::Controller;
using huxDSP::presets::HuxDialogBase;

// Joins folder and name when the delete question names a preset whose name exists in more than one
// folder, as DeleteNamesTheFolderOfASharedName expects.
const juce::String bullet (juce::CharPointer_UTF8 ("\xe2\x80\xa2"));

/** "Title: message", with " [text]" for a name prompt's field. */
juce::String describe (HuxDialogBase& dialog)
{
    // Each dialog kind is tried in turn. An unknown kind yields "?", which matches none of the
    // expected lines, so an unexpected dialog fails the case instead of passing silently.
    if (auto* notice = dynamic_cast<huxDSP::presets::HuxOK*> (&dialog))
        return dialog.getTitleText() + ": " + notice->getMessage();
    if (auto* question = dynamic_cast<huxDSP::presets::HuxConfirm*> (&dialog))
        return dialog.getTitleText() + ": " + question->getMessage();
    if (auto* prompt = dynamic_cast<huxDSP::presets::HuxNamePrompt*> (&dialog))
        return dialog.getTitleText() + ": " + prompt->getMessage() + " [" + findTextField (dialog)->getText() + "]";
    return "?";
}

// One scenario. Its name becomes the gtest case suffix. The trailing fields have defaults, so most
// cases leave the store writable, case-sensitive and untouched by other programs.
struct FlowCase
{
    const char* name;
    // Preset ids as "<folder>/<name>" loaded into the fake store; the cases expect each of these
    // files to hold "preset".
    juce::StringArray presets;
    // Id made current before the first step runs.
    const char* current;
    // The argument is the text after the first colon, so "text:AC/DC: Back" types "AC/DC: Back"
    // with its second colon intact.
    juce::StringArray steps; // "save", "delete", "text:<text>", "type:<text>" (then CONFIRM), "click:<button>", "twice:<button>"
    // Expected descriptions in the order they first appear, in the form describe builds.
    juce::StringArray dialogs;
    juce::String currentAfter;
    juce::StringArray filesAfter; // "<id>=<contents>", or "<id>=" for a missing file
    // When true the store refuses writes, which RefusedSaveFails expects to surface as a "Save
    // Failed" notice.
    bool refuseSaves = false;
    // When true the store matches names regardless of case, so typing "crunch" finds the existing
    // "User/Crunch".
    bool ignoresCase = false;
    juce::StringArray takenMeanwhile {}; // ids another program saves between the name check and the write
};

class PresetFlows : public ::testing::TestWithParam<FlowCase>
{
};

TEST_P (PresetFlows, DialogsAndFiles)
{
    const auto& c = GetParam();
    FakePresetProvider store;
    store.ignoresCase = c.ignoresCase;
    store.addPresets (c.presets);
    store.refuseSaves = c.refuseSaves;
    // Runs before the store writes a file. For any id in takenMeanwhile whose file is being
    // written and does not exist yet, this writes it first, so the controller finds the name taken
    // after its own check passed. A preset that already exists is left alone.
    store.beforeSave = [&] (const juce::File& file) {
        for (const auto& id : c.takenMeanwhile)
            if (file == store.getFileForPreset (id) && ! file.exists())
                file.replaceWithText ("saved by another copy");
    };
    // Parent the controller puts its dialogs into.
    juce::Component host;
    host.setSize (992, 720);
    Controller controller (store, host, Controller::Style{});
    controller.setCurrentPreset (c.current, false);

    auto& dialogs = controller.getDialogs();
    juce::StringArray shown;
    // Front dialog and its description after the previous step, so that the loop records a dialog
    // only when it changes.
    HuxDialogBase* lastSeen = nullptr;
    juce::String lastDescription;

    for (const auto& step : c.steps)
    {
        SCOPED_TRACE (step);
        // "save" and "delete" hold no colon, so their argument is empty.
        const auto argument = step.fromFirstOccurrenceOf (":", false, false);
        // Taken before the step acts, so text, click and twice steps work on the dialog left by
        // the previous step.
        auto* front = dialogs.getFrontDialog();

        if (step == "save")
            controller.showSaveDialog();
        else if (step == "delete")
            controller.deleteCurrentPreset();
        else if (step.startsWith ("text:") || step.startsWith ("type:"))
        {
            ASSERT_NE (front, nullptr);
            findTextField (*front)->setText (argument);
            // "type:" means typing and then pressing CONFIRM. "text:" only sets the field, so the
            // prompt's reaction to the text alone is what gets recorded.
            if (step.startsWith ("type:"))
                findButton (*front, "CONFIRM")->triggerClick();
        }
        else
        {
            ASSERT_NE (front, nullptr);
            auto* button = findButton (*front, argument);
            ASSERT_NE (button, nullptr);
            button->triggerClick();
            // Clicks the same button again before any message runs; DoubleOkDeletesOnce expects
            // this to delete only once.
            if (step.startsWith ("twice:"))
                button->triggerClick();
        }

        // The step's effects may arrive as posted messages, so nothing is inspected until the
        // pending ones have run.
        ASSERT_TRUE (runPostedMessages());
        ASSERT_TRUE (runPostedMessages()); // the answered dialog's removal

        // A new dialog, or the same one showing something else (a prompt that refused a name).
        auto* now = dialogs.getFrontDialog();
        const auto description = now != nullptr ? describe (*now) : juce::String();
        // Example: after "save" and then "type:   ", the same prompt object stays in front, but
        // its description becomes refused ("   "), so it is recorded again. A closed dialog
        // records nothing and resets lastSeen to null, so in
        // FactoryDeleteOnlyTellsBothButtonsClose the second notice counts even if it reused the
        // same object.
        if (now != nullptr && (now != lastSeen || description != lastDescription))
            shown.add (description);
        lastSeen = now;
        lastDescription = description;
    }

    // Whole arrays are compared, so an extra or missing dialog fails just as wrong text does.
    EXPECT_EQ (shown, c.dialogs);
    EXPECT_EQ (controller.getCurrentId(), c.currentAfter);

    for (const auto& expected : c.filesAfter)
    {
        // Splits at the first '=': the id comes before it and the expected contents after it.
        const auto id = expected.upToFirstOccurrenceOf ("=", false, false);
        const auto contents = expected.fromFirstOccurrenceOf ("=", false, false);
        const auto file = store.getFileForPreset (id);
        // A missing file reads as an empty string, so "<id>=" passes only when the file is absent
        // or empty.
        EXPECT_EQ (file.existsAsFile() ? file.loadFileAsString() : juce::String(), contents) << id;
    }
}

// The cases expect the field to start with the current preset's name when that preset is in User
// (User/Crunch gives [Crunch]) and with "My Preset" otherwise.
const juce::String promptMine ("Save Preset: Enter a name for the new preset [My Preset]");
const juce::String promptCrunch ("Save Preset: Enter a name for the new preset [Crunch]");
/** The save prompt saying why it refuses the text, or how it changes it. */
juce::String refused (const juce::String& text, const juce::String& why = "Enter a preset name to continue.")
{
    // The prompt keeps its title and the refused text in its field; only the message changes, and
    // it defaults to the blank-name message.
    return "Save Preset: " + why + " [" + text + "]";
}
// Seventy characters, six over the 64 the remark allows. TooLongIsRefusedWithItsLength also checks
// that no file named with the first 64 is written, so a long name is refused rather than cut.
const juce::String seventy = juce::String::repeatedString ("b", 70);
// Quote marks that wrap a name inside the prompt's remarks.
const juce::String open (juce::CharPointer_UTF8 ("\xe2\x80\x9c"));
const juce::String close (juce::CharPointer_UTF8 ("\xe2\x80\x9d"));
// One factory preset, one user preset and one preset in a third folder. The prompt's starting text
// and the factory delete refusal depend on which of these is current.
const juce::StringArray basics { "Factory/Default", "User/Crunch", "Zed/x" };
const juce::String emoji (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8"));
const juce::String longestEmojiName = juce::String::repeatedString (emoji, 62) + "ab"; // "ab.hux" ends 255 bytes
const juce::String tooLongEmojiName = juce::String::repeatedString (emoji, 63);       // 256 bytes with ".hux"

// Each case's name field becomes its test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (
    PresetController,
    PresetFlows,
    ::testing::Values (
        FlowCase { "SaveNewName", basics, "Factory/Default", { "save", "type:  Lead  " }, { promptMine }, "User/Lead", { "User/Lead=saved User/Lead" } },
        FlowCase { "BlankNameIsRefusedAndTheNextNameSaves", basics, "Factory/Default", { "save", "type:   ", "type:Lead" }, { promptMine, refused ("   ") }, "User/Lead", { "User/Lead=saved User/Lead" } },
        FlowCase { "DotsAreRefused", basics, "Zed/x", { "save", "type:..", "click:CANCEL" }, { promptMine, refused ("..", open + ".." + close + " cannot name a file: use letters or digits.") }, "Zed/x", {} },
        FlowCase { "DeviceNameIsRefused", basics, "Factory/Default", { "save", "type:aux.txt" }, { promptMine, refused ("aux.txt", open + "aux" + close + " names a device on Windows and cannot name a preset.") }, "Factory/Default", { "User/aux=", "User/aux.txt=" } },
        FlowCase { "DeviceNameWarningGoesOnceTheNameIsValid", basics, "Factory/Default", { "save", "text:Con", "text:Con2", "click:CONFIRM" }, { promptMine, refused ("Con", open + "Con" + close + " names a device on Windows and cannot name a preset."), "Save Preset: Enter a name for the new preset [Con2]" }, "User/Con2", { "User/Con2=saved User/Con2" } },
        FlowCase { "ChangedCharactersAreToldBeforeSaving", basics, "Factory/Default", { "save", "text:AC/DC: Back", "click:CONFIRM" }, { promptMine, refused ("AC/DC: Back", "Will be saved as " + open + "AC DC Back" + close + ": a file name cannot hold / or :.") }, "User/AC DC Back", { "User/AC DC Back=saved User/AC DC Back" } },
        FlowCase { "TooLongIsRefusedWithItsLength", basics, "Factory/Default", { "save", "type:" + seventy }, { promptMine, refused (seventy, "A name holds at most 64 characters: this one has 70.") }, "Factory/Default", { "User/" + seventy.substring (0, 64) + "=" } },
        FlowCase { "LeadingDotIsRefused", basics, "Factory/Default", { "save", "type:.Lead", "click:CANCEL" }, { promptMine, refused (".Lead", "A name cannot begin with a dot: the file would be hidden.") }, "Factory/Default", { "User/.Lead=" } },
        FlowCase { "TheLongestFileNameSaves", basics, "Factory/Default", { "save", "type:" + longestEmojiName }, { promptMine }, "User/" + longestEmojiName, { "User/" + longestEmojiName + "=saved User/" + longestEmojiName } },
        FlowCase { "ANameLongerThanAFileHoldsIsRefused", basics, "Factory/Default", { "save", "type:" + tooLongEmojiName }, { promptMine, refused (tooLongEmojiName, "This name is too long for a file: remove 1 character.") }, "Factory/Default", {} },
        FlowCase { "ExtensionTypedOverwritesAfterAsking", basics, "User/Crunch", { "save", "type:Crunch.hux", "click:OK" }, { promptCrunch, "Overwrite Preset?: A preset called \"Crunch\" already exists. Overwrite it?" }, "User/Crunch", { "User/Crunch=saved User/Crunch" } },
        FlowCase { "OtherCaseIsANewPresetWhereCaseCounts", basics, "Factory/Default", { "save", "type:crunch" }, { promptMine }, "User/crunch", { "User/crunch=saved User/crunch", "User/Crunch=preset" } },
        FlowCase { "OtherCaseOverwritesWhereCaseIsIgnored", basics, "Factory/Default", { "save", "type:crunch", "click:OK" }, { promptMine, "Overwrite Preset?: A preset called \"crunch\" already exists. Overwrite it?" }, "User/crunch", { "User/Crunch=saved User/crunch" }, false, true },
        FlowCase { "SameNameAsksWhereCaseIsIgnored", basics, "User/Crunch", { "save", "type:Crunch", "click:OK" }, { promptCrunch, "Overwrite Preset?: A preset called \"Crunch\" already exists. Overwrite it?" }, "User/Crunch", { "User/Crunch=saved User/Crunch" }, false, true },
        FlowCase { "CancelKeepsTheBytes", basics, "User/Crunch", { "save", "type:Crunch", "click:CANCEL" }, { promptCrunch, "Overwrite Preset?: A preset called \"Crunch\" already exists. Overwrite it?" }, "User/Crunch", { "User/Crunch=preset" } },
        FlowCase { "NameTakenMeanwhileAsksBeforeOverwriting", basics, "Factory/Default", { "save", "type:Lead", "click:OK" }, { promptMine, "Overwrite Preset?: A preset called \"Lead\" already exists. Overwrite it?" }, "User/Lead", { "User/Lead=saved User/Lead" }, false, false, { "User/Lead" } },
        FlowCase { "NameTakenMeanwhileKeptOnCancel", basics, "Factory/Default", { "save", "type:Lead", "click:CANCEL" }, { promptMine, "Overwrite Preset?: A preset called \"Lead\" already exists. Overwrite it?" }, "Factory/Default", { "User/Lead=saved by another copy" }, false, false, { "User/Lead" } },
        FlowCase { "RefusedSaveFails", basics, "Zed/x", { "save", "type:Lead" }, { promptMine, "Save Failed: Could not write the preset file.\n\nThe disk is full." }, "Zed/x", { "User/Lead=" }, true },
        FlowCase { "FactoryDeleteOnlyTellsBothButtonsClose", basics, "Factory/Default", { "delete", "click:OK", "delete", "click:CANCEL" }, { "Delete Preset: Factory presets cannot be deleted.", "Delete Preset: Factory presets cannot be deleted." }, "Factory/Default", { "Factory/Default=preset" } },
        FlowCase { "DeleteNamesTheFolderOfASharedName", { "Factory/Default", "User/Crunch", "Gal/Crunch" }, "User/Crunch", { "delete", "click:OK" }, { "Delete Preset?: Are you sure you want to permanently delete\n\"User " + bullet + " Crunch\"?" }, "Factory/Default", { "User/Crunch=", "Gal/Crunch=preset" } },
        FlowCase { "DeleteCancelled", basics, "User/Crunch", { "delete", "click:CANCEL" }, { "Delete Preset?: Are you sure you want to permanently delete\n\"Crunch\"?" }, "User/Crunch", { "User/Crunch=preset" } },
        FlowCase { "DoubleOkDeletesOnce", basics, "User/Crunch", { "delete", "twice:OK" }, { "Delete Preset?: Are you sure you want to permanently delete\n\"Crunch\"?" }, "Factory/Default", { "User/Crunch=" } },
        FlowCase { "DeleteOfAMissingFileFails", { "Factory/Default" }, "User/Gone", { "delete", "click:OK" }, { "Delete Preset?: Are you sure you want to permanently delete\n\"Gone\"?", "Delete Failed: Could not delete the preset file.\n\nPlease check file permissions." }, "User/Gone", {} }),
    [] (const auto& info) { return std::string (info.param.name); });

// For both flows the dialog is answered and the controller destroyed before the posted messages
// run. The host must then have no dialog left. Once the messages run, the store must have seen no
// call and User/Crunch must still hold "preset".
TEST (PresetFlowsLifetime, DialogsGoWithTheControllerWithoutAnyCallback)
{
    for (const auto* flow : { "save", "delete" })
    {
        SCOPED_TRACE (flow);
        FakePresetProvider store;
        store.addPresets ({ "Factory/Default", "User/Crunch" });
        juce::Component host;
        host.setSize (992, 720);
        auto controller = std::make_unique<Controller> (store, host, Controller::Style{});
        controller->setCurrentPreset ("User/Crunch", false);

        juce::String flowName (flow);
        // Save starts its prompt with "Crunch" here, so CONFIRM would lead on to the overwrite
        // question, while delete's OK would remove the file; the test expects neither to happen.
        flowName == "save" ? controller->showSaveDialog() : controller->deleteCurrentPreset();
        auto& dialog = *controller->getDialogs().getFrontDialog();
        findButton (dialog, flowName == "save" ? "CONFIRM" : "OK")->triggerClick(); // arrives after the controller has gone
        controller.reset();

        // Checked before any message runs: the dialogs must leave the host together with the
        // controller, not in a later message.
        EXPECT_EQ (host.getNumChildComponents(), 0);
        ASSERT_TRUE (runPostedMessages());
        EXPECT_TRUE (store.calls.isEmpty());
        EXPECT_EQ (store.getFileForPreset ("User/Crunch").loadFileAsString(), "preset");
    }
}
} // namespace
