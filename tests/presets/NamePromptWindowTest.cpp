#include "DialogTestHost.h"
#include "presets/ModalDialogs.h"
#include "support/ActiveWindow.h"
#include "support/ImageRendering.h"
#include "support/MessagePump.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

namespace
{
/** Sends a key to the window as the keyboard would: to the focused component first. */
void press (juce::Component& inWindow, const juce::KeyPress& key)
{
    inWindow.getPeer()->handleKeyPress (key);
}

void type (juce::Component& inWindow, const juce::String& text)
{
    for (auto character : text)
        press (inWindow, juce::KeyPress ((int) character, {}, character));
}

// A user opens the save prompt in the editor window: the name field has the focus with the
// proposed name selected, so typing replaces it, and Return hands over the name without the
// blanks around it. Afterwards the keys go to the editor again.
TEST (FocusedNamePromptWindow, TypingReplacesTheSelectedNameAndReturnConfirmsItTrimmed)
{
    DialogTestHost host;
    juce::DocumentWindow window ("Dialogs", juce::Colours::black, 0, true);
    window.setContentNonOwned (&host, true);
    ASSERT_TRUE (showAsActiveWindow (window));

    std::vector<juce::String> answers;
    const auto confirm = [&answers] (const juce::String& text) { answers.push_back (text); };
    huxDSP::presets::showNamePrompt (host.dialogs, "Save Preset", "Enter a name for the new preset", "My Preset", confirm, nullptr);
    auto* field = findTextField (*host.dialogs.getFrontDialog());
    ASSERT_NE (field, nullptr);

    ASSERT_TRUE (pumpMessagesUntil ([field] { return field->hasKeyboardFocus (false); }))
        << "the field takes the focus";
    EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, 9)) << "with the whole name selected";
    EXPECT_TRUE (pixelNear (renderComponent (host), 496, 248 + 116, juce::Colours::white, 24)) << "and outlined in white";

    type (host, "  Lead ");
    EXPECT_EQ (field->getText(), "  Lead ");
    press (host, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpMessagesUntil ([&host] { return host.dialogs.getNumOpen() == 0; }));
    EXPECT_EQ (answers, std::vector<juce::String> { "Lead" });

    ASSERT_TRUE (pumpMessagesUntil ([&host] { return host.hasKeyboardFocus (false); }));
    type (host, "t");
    ASSERT_EQ (host.keysReceived.size(), 1u);
    EXPECT_EQ (host.keysReceived[0].getTextCharacter(), 't');
    window.clearContentComponent();
}
// A dialog that opens while its window cannot take the keyboard (minimised while a long scan
// runs, say) takes it when the window gets it back, so that Return answers it and no key reaches
// what lies underneath.
TEST (FocusedNamePromptWindow, ADialogOpenedWhileItsWindowIsMinimisedTakesTheKeyboardWhenTheWindowGetsItBack)
{
    DialogTestHost host;
    juce::DocumentWindow window ("Dialogs", juce::Colours::black, 0, true);
    window.setContentNonOwned (&host, true);
    ASSERT_TRUE (showAsActiveWindow (window));
    host.grabKeyboardFocus();

    window.setMinimised (true);
    ASSERT_TRUE (pumpMessagesUntil ([&window] { return window.isMinimised() && juce::Component::getCurrentlyFocusedComponent() == nullptr; }));

    std::vector<juce::String> answers;
    openRecordingDialog (host, DialogKind::notice, answers);
    window.setMinimised (false);
    ASSERT_TRUE (showAsActiveWindow (window));
    ASSERT_TRUE (pumpMessagesUntil ([&host] { return host.dialogs.getFrontDialog()->hasKeyboardFocus (true); }));

    press (host, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpMessagesUntil ([&host] { return host.dialogs.getNumOpen() == 0; }));
    EXPECT_EQ (answers, std::vector<juce::String> { "ok" });
    EXPECT_TRUE (host.keysReceived.empty());
    window.clearContentComponent();
}
} // namespace
