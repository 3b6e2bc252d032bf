#pragma once

#include "presets/DialogButton.h"
#include "presets/HuxDialogBase.h"

namespace huxDSP::presets
{
/** Asks for a name: title, message, a one-line text field holding the default text, "CONFIRM"
    and "CANCEL". The field takes the keyboard focus once the prompt is shown, with its whole
    text selected, so typing replaces it. CONFIRM and Return in the field hand the text, trimmed
    of blanks at both ends, to onConfirm (also an empty one: judging it is the caller's job,
    through refusalFor); CANCEL and Escape in the field answer onCancel. Message thread.
*/
class HuxNamePrompt : public HuxDialogBase
{
public:
    HuxNamePrompt (const juce::String& title, const juce::String& message, const juce::String& defaultText);

    /** One of them runs, for the first answer. */
    std::function<void (const juce::String&)> onConfirm;
    std::function<void()> onCancel;

    /** When set, asked about the trimmed text before onConfirm: an empty answer lets it through;
        any other is no answer to the prompt but shown in place of its message, while the
        prompt stays open with the text and the keyboard focus in its field. */
    std::function<juce::String (const juce::String& text)> refusalFor;

    /** The message, or the refusal shown in its place. */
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
    void showRefusal (const juce::String& refusal);
    void setFieldFocused (bool);

    bool focusRequested = false;
    juce::Label messageLabel;
    EditorBg editorBg;
    FocusTextEditor editor;
    DialogButton confirmButton { "CONFIRM" };
    DialogButton cancelButton { "CANCEL" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HuxNamePrompt)
};
} // namespace huxDSP::presets
