#pragma once

#include "presets/DialogButton.h"
#include "presets/HuxDialogBase.h"

namespace huxDSP::presets
{
/** What a name prompt says about the text in its field. */
struct NameAdvice
{
    juce::String remark;  // shown in place of the message while not empty
    bool refused = false; // CONFIRM does not take the text
};

/** Asks for a name: title, message, a one-line text field holding the default text, "CONFIRM"
    and "CANCEL". The field takes the keyboard focus once the prompt is shown, with its whole
    text selected, so typing replaces it. CONFIRM and Return in the field hand the text, trimmed
    of blanks at both ends, to onConfirm (also an empty one: judging it is the caller's job,
    through the advice); CANCEL and Escape in the field answer onCancel. Message thread.
*/
class HuxNamePrompt : public HuxDialogBase
{
public:
    using Adviser = std::function<NameAdvice (const juce::String& text)>;

    HuxNamePrompt (const juce::String& title, const juce::String& message, const juce::String& defaultText);

    /** One of them runs, for the first answer. */
    std::function<void (const juce::String&)> onConfirm;
    std::function<void()> onCancel;

    /** Asked about the trimmed text now, on every change of it and before onConfirm: its
        remark shows in place of the message, in the accent colour, for as long as the text
        earns it. A refused text is no answer to the prompt, which stays open with the text
        and the keyboard focus in its field. */
    void setAdviser (Adviser);

    /** The message, or the remark shown in its place. */
    juce::String getMessage() const;

    void parentHierarchyChanged() override;
    void resized() override;

private:
    /** A text editor that reports its focus changes. */
    class FocusTextEditor : public juce::TextEditor
    {
    public:
        std::function<void()> onFocusGained;
        std::function<void()> onFocusLost;

        void focusGained (FocusChangeType) override;
        void focusLost (FocusChangeType) override;
    };

    /** The field's rounded background, outlined in white while the field has the focus. */
    class EditorBg : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;

        bool focused = false;
    };

    void confirm();
    NameAdvice showAdvice();
    void setFieldFocused (bool);

    bool focusRequested = false;
    const juce::String promptMessage;
    Adviser adviser;
    juce::Label messageLabel;
    EditorBg editorBg;
    FocusTextEditor editor;
    DialogButton confirmButton { "CONFIRM" };
    DialogButton cancelButton { "CANCEL" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HuxNamePrompt)
};
} // namespace huxDSP::presets
