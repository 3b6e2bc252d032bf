#include "editor/GaldrenAudioProcessorEditor.h"
#include "editor/views/CabSelector.h"
#include "editor/views/CabView.h"
#include "presets/HuxNamePrompt.h"
#include "presets/PresetBar.h"
#include "presets/PresetController.h"
#include "processor/GaldrenAudioProcessor.h"
#include "support/ActiveWindow.h"
#include "support/MessagePump.h"
#include "support/SyntheticMouse.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using huxDSP::presets::HuxNamePrompt;

constexpr int pedals = 0, amps = 1, cabs = 2;

/** The editor as the active window, used as a player uses it: clicks and keys go through the
    window, the keys to the focused component first. Public: the cases below use it. */
class FocusedEditorKeys : public ::testing::Test
{
public:
    void SetUp() override
    {
        editor.setTopLeftPosition (40, 40);
        ASSERT_TRUE (showAsActiveWindow (editor));
        editor.grabKeyboardFocus();
        ASSERT_TRUE (pumpMessagesUntil ([this] { return editor.hasKeyboardFocus (false); }));
    }

    void click (juce::Component& target)
    {
        const auto point = editor.getLocalPoint (&target, target.getLocalBounds().getCentre());
        sendMouseThroughPeer (editor, point, juce::ModifierKeys::leftButtonModifier);
        sendMouseThroughPeer (editor, point, {});
    }

    void press (const juce::KeyPress& key) { editor.getPeer()->handleKeyPress (key); }

    void type (const juce::String& text)
    {
        for (auto character : text)
            press (juce::KeyPress ((int) character, {}, character));
    }

    /** Presses Escape until closed holds: a call-out box ignores it in its first 200 ms. */
    bool escapeUntil (const std::function<bool()>& closed)
    {
        return pumpMessagesUntil ([&] {
            if (closed())
                return true;
            press (juce::KeyPress (juce::KeyPress::escapeKey));
            return false;
        });
    }

    /** Whether the editor still shows tab, the 7170 channel, no tuner and no developer card:
        what the keys m, p, s, t, g, a and c would each have changed. */
    ::testing::AssertionResult untouchedOn (int tab)
    {
        if (editor.getActiveTab() != tab)
            return ::testing::AssertionFailure() << "the tab changed to " << editor.getActiveTab();
        if (processor.valueTreeState.getRawParameterValue ("channelSwitch")->load() != 1.0f)
            return ::testing::AssertionFailure() << "the amp channel flipped";
        if (editor.isTunerOpen())
            return ::testing::AssertionFailure() << "the tuner opened";
        if (editor.getDevPanel().isVisible())
            return ::testing::AssertionFailure() << "the developer card opened";
        return ::testing::AssertionSuccess();
    }

    huxDSP::presets::Controller& presets() { return editor.getPresetController(); }

    TemporaryHome home;
    GaldrenAudioProcessor processor;
    GaldrenAudioProcessorEditor editor { processor };
};

juce::TextEditor* fieldOf (juce::Component& prompt)
{
    for (auto* child : prompt.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field;
    return nullptr;
}

// A name that cleans to nothing leaves the save prompt open, its message saying why and the
// keyboard in its field: "my preset" typed next is the name, not seven shortcuts, and saves.
// After the prompt the keys are the editor's again.
TEST_F (FocusedEditorKeys, TheSavePromptRefusesAnEmptyNameAndKeepsTheKeysInItsField)
{
    click (presets().getBar().saveButton);
    juce::Component::SafePointer<HuxNamePrompt> prompt;
    juce::TextEditor* field = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        prompt = dynamic_cast<HuxNamePrompt*> (presets().getDialogs().getFrontDialog());
        field = prompt != nullptr ? fieldOf (*prompt) : nullptr;
        return field != nullptr && field->hasKeyboardFocus (false);
    }));

    press (juce::KeyPress (juce::KeyPress::backspaceKey)); // the proposed name, selected, goes
    press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpPostedMessages());
    ASSERT_NE (prompt, nullptr) << "the prompt stays open";
    EXPECT_EQ (presets().getDialogs().getNumOpen(), 1);
    EXPECT_EQ (prompt->getMessage(), "Enter a preset name to continue.");
    EXPECT_TRUE (field->hasKeyboardFocus (false));

    type ("my preset");
    EXPECT_EQ (field->getText(), "my preset");
    EXPECT_TRUE (untouchedOn (amps));

    press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return presets().getDialogs().getNumOpen() == 0; }));
    EXPECT_EQ (processor.getCurrentPresetPath(), "User/my preset");
    EXPECT_EQ (presets().getBar().displayButton.getButtonText(), "my preset");
    EXPECT_TRUE (untouchedOn (amps));

    type ("p");
    EXPECT_EQ (editor.getActiveTab(), pedals);
}

struct OpenCase
{
    const char* name;
    int tab;                                             // the tab the editor shows meanwhile
    std::function<void (FocusedEditorKeys&)> open;       // returns once it is open
    std::function<bool (FocusedEditorKeys&)> closeDone; // whether it has gone
};

void PrintTo (const OpenCase& c, std::ostream* os)
{
    *os << c.name;
}

class FocusedEditorKeysWhileOpen : public FocusedEditorKeys,
                                   public ::testing::WithParamInterface<OpenCase>
{
};

// While a menu, a prompt or a dialog is open no key reaches the editor's shortcuts; once it is
// closed (with Escape) they do again.
TEST_P (FocusedEditorKeysWhileOpen, NoKeyReachesTheShortcutsUntilItCloses)
{
    const auto& c = GetParam();
    editor.setActiveTab (c.tab);
    ASSERT_NO_FATAL_FAILURE (c.open (*this));

    type ("mpstgac");
    EXPECT_TRUE (untouchedOn (c.tab));

    ASSERT_TRUE (escapeUntil ([&] { return c.closeDone (*this); }));
    EXPECT_TRUE (untouchedOn (c.tab));
    type ("p");
    EXPECT_EQ (editor.getActiveTab(), pedals);
    type ("t");
    EXPECT_TRUE (editor.isTunerOpen());
}

bool popupOpen (FocusedEditorKeys& f)
{
    auto* box = f.presets().getPopupBox();
    return box != nullptr && box->isShowing() && box->hasKeyboardFocus (true);
}

juce::Component* modalComponent()
{
    return juce::Component::getCurrentlyModalComponent();
}

bool dialogOpen (FocusedEditorKeys& f)
{
    auto* dialog = f.presets().getDialogs().getFrontDialog();
    return dialog != nullptr && dialog->hasKeyboardFocus (true);
}

INSTANTIATE_TEST_SUITE_P (
    Editor,
    FocusedEditorKeysWhileOpen,
    ::testing::Values (
        OpenCase { "PresetMenu", amps, [] (FocusedEditorKeys& f) {
                      f.click (f.presets().getBar().displayButton);
                      ASSERT_TRUE (pumpMessagesUntil ([&f] { return popupOpen (f); })); },
                   [] (FocusedEditorKeys& f) { return f.presets().getPopupBox() == nullptr && modalComponent() == nullptr; } },
        OpenCase { "CabMenu", cabs, [] (FocusedEditorKeys& f) {
                      f.click (f.editor.getCabView().getCabSelector (1).getComboBox());
                      ASSERT_TRUE (pumpMessagesUntil ([] { return dynamic_cast<juce::CallOutBox*> (modalComponent()) != nullptr && modalComponent()->isShowing(); })); },
                   [] (FocusedEditorKeys& f) { return ! f.editor.getCabView().getCabSelector (1).menuOpen && modalComponent() == nullptr; } },
        OpenCase { "SavePrompt", amps, [] (FocusedEditorKeys& f) {
                      f.click (f.presets().getBar().saveButton);
                      ASSERT_TRUE (pumpMessagesUntil ([&f] { return dialogOpen (f); })); },
                   [] (FocusedEditorKeys& f) { return f.presets().getDialogs().getNumOpen() == 0; } },
        OpenCase { "FactoryDeleteNotice", amps, [] (FocusedEditorKeys& f) {
                      f.presets().deleteCurrentPreset();
                      ASSERT_TRUE (pumpMessagesUntil ([&f] { return dialogOpen (f); })); },
                   [] (FocusedEditorKeys& f) { return f.presets().getDialogs().getNumOpen() == 0; } }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
