#pragma once

#include "presets/ModalDialogOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** A 992 x 720 host for modal dialogs, as the editor is: a flat grey backdrop, the owner of the
    dialogs opened on it, and a record of the keys that reach it. */
class DialogTestHost : public juce::Component
{
public:
    static inline const juce::Colour backdrop { 0xff808080 };

    DialogTestHost();

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    huxDSP::presets::ModalDialogOwner dialogs { *this };
    std::vector<juce::KeyPress> keysReceived;
};

enum class DialogKind
{
    notice,
    question,
    prompt
};

/** Opens a dialog of the kind on the host, whose callbacks write their answers into answers:
    "ok", "confirm", "cancel", or "confirm:" followed by the prompt's text. The prompt's default
    text is "  Crunch \t". */
void openRecordingDialog (DialogTestHost& host, DialogKind kind, std::vector<juce::String>& answers);

/** The first component inside parent (at any depth) of type T for which matches holds; null
    when there is none. */
template <typename T, typename Predicate>
T* findInside (juce::Component& parent, Predicate matches)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<T*> (child); typed != nullptr && matches (*typed))
            return typed;
        if (auto* found = findInside<T> (*child, matches))
            return found;
    }
    return nullptr;
}

/** The button inside parent that shows text; null when there is none. */
juce::Button* findButton (juce::Component& parent, const juce::String& text);

/** The name prompt's text field inside parent; null when there is none. */
juce::TextEditor* findTextField (juce::Component& parent);

/** Hands key to target and, while nobody uses it, to target's parents in turn, as a window
    does with the focused component; returns the component that used it, or null. */
juce::Component* deliverKey (juce::Component& target, const juce::KeyPress& key);

/** Pumps messages until everything posted before this call has run. */
bool runPostedMessages();
