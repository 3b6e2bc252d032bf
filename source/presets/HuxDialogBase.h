#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace huxDSP::presets
{
/** The card every modal dialog is drawn on: a shadowed dark panel with the header "huxDSP  |",
    the title right after it, and a line under them. The dialogs built on it (HuxOK, HuxConfirm,
    HuxNamePrompt) are 640 x 224 and lie on a ModalOverlay.

    A dialog gets one answer: only the first button click or key that answers it runs a
    callback, so a double click cannot, say, delete a preset and then report that the deletion
    failed. Message thread.
*/
class HuxDialogBase : public juce::Component
{
public:
    explicit HuxDialogBase (const juce::String& title);

    juce::String getTitleText() const;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    /** Runs callback when this is the dialog's first answer; later answers do nothing. The
        callback runs from a copy, so it may delete the dialog. */
    void answer (std::function<void()> callback);

    /** The message of a notice or a confirmation, fitted centred into at most six lines between
        the header and the buttons. */
    void paintMessage (juce::Graphics&, const juce::String& message) const;

    /** Return, or a carriage return or line feed character, whatever the modifiers. */
    static bool isReturnKey (const juce::KeyPress&);
    /** Escape without shift, ctrl or alt. */
    static bool isPlainEscapeKey (const juce::KeyPress&);

    static constexpr int defaultWidth = 640;
    static constexpr int defaultHeight = 224;

    /** The top of the buttons' row, and the left edge of the first of two centred buttons. */
    int buttonTop() const noexcept { return getHeight() - 44; }
    int firstOfTwoButtonsX() const noexcept { return (getWidth() - 276) / 2; }
    static constexpr int buttonWidth = 128;
    static constexpr int buttonHeight = 32;
    static constexpr int secondButtonOffset = 148;

private:
    juce::Label headerLabel;
    juce::Label titleLabel;
    bool answered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HuxDialogBase)
};
} // namespace huxDSP::presets
