/*
 * Implements the dialog test host and the helpers the dialog tests use to find a dialog's
 * controls, route keys as a window would, drain posted messages and open a dialog whose callbacks
 * record their answers. The host takes every key it receives and stores it in keysReceived, so
 * tests read that vector to see whether a dialog let a key through to the host.
 */
#include "DialogTestHost.h"

#include "presets/ModalDialogs.h"
#include "support/MessagePump.h"

DialogTestHost::DialogTestHost()
{
    setSize (992, 720);
    setWantsKeyboardFocus (true);
}

void DialogTestHost::paint (juce::Graphics& g)
{
    g.fillAll (backdrop);
}

bool DialogTestHost::keyPressed (const juce::KeyPress& key)
{
    keysReceived.push_back (key);
    return true;
}

juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    return findInside<juce::Button> (parent, [&text] (juce::Button& button) { return button.getButtonText() == text; });
}

juce::TextEditor* findTextField (juce::Component& parent)
{
    return findInside<juce::TextEditor> (parent, [] (juce::TextEditor&) { return true; });
}

juce::Component* deliverKey (juce::Component& target, const juce::KeyPress& key)
{
    // Walks up the parent chain, stopping at the first component whose keyPressed returns true; a
    // key that reaches a DialogTestHost never climbs past it.
    for (auto* component = &target; component != nullptr; component = component->getParentComponent())
        if (component->keyPressed (key))
            return component;
    return nullptr;
}

bool runPostedMessages()
{
    // The flag is shared so the posted lambda stays valid even if pumping gives up first; messages
    // run in order, so once it is set, everything posted earlier has run.
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    return pumpMessagesUntil ([done] { return *done; });
}

void openRecordingDialog (DialogTestHost& host, DialogKind kind, std::vector<juce::String>& answers)
{
    using namespace huxDSP::presets;
    // record makes one callback per answer; it holds answers by reference, so the vector must
    // outlive the dialog's callbacks.
    const auto record = [&answers] (const char* answer) { return [&answers, answer] { answers.push_back (answer); }; };
    switch (kind)
    {
    case DialogKind::notice:
        showOk (host.dialogs, "Save Failed", "Could not write the preset file.", record ("ok"));
        break;
    case DialogKind::question:
        showConfirm (host.dialogs, "Delete Preset?", "Delete it?", record ("confirm"), record ("cancel"));
        break;
    case DialogKind::prompt:
    {
        const auto confirm = [&answers] (const juce::String& text) { answers.push_back ("confirm:" + text); };
        showNamePrompt (host.dialogs, "Save Preset", "Enter a name for the new preset", "  Crunch \t", confirm, record ("cancel"));
        break;
    }
    }
}
