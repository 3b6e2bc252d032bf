/*
 * A name prompt on the dialog card: a transparent text editor sits over EditorBg, which draws the
 * field's fill and focus outline, and a label shows either the prompt message or the adviser's
 * remark. Every text change and every confirm asks the adviser through showAdvice, and confirm
 * answers only when the advice does not refuse. Cancel comes from the button or from Escape in the
 * field, and parentHierarchyChanged schedules, once, the field's first focus and selection.
 */
#include "presets/HuxNamePrompt.h"

#include "presets/DialogColours.h"
#include "ui/lookandfeel/Fonts.h"

namespace huxDSP::presets
{
namespace
{
constexpr float fieldCornerRadius = 12.0f;
} // namespace

HuxNamePrompt::HuxNamePrompt (const juce::String& title, const juce::String& message, const juce::String& defaultText)
    : HuxDialogBase (title), promptMessage (message)
{
    messageLabel.setText (message, juce::dontSendNotification);
    messageLabel.setFont (getMontserratMediumFont (15.0f));
    messageLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    messageLabel.setJustificationType (juce::Justification::centred);
    // The label is one text line high: no inset, or the text would be shrunk to fit.
    messageLabel.setBorderSize ({});
    addAndMakeVisible (messageLabel);

    // The background passes clicks through, so a click on the field reaches the editor.
    editorBg.setInterceptsMouseClicks (false, false);
    // Added before the editor, so the editor is drawn over it.
    addAndMakeVisible (editorBg);
    addAndMakeVisible (editor);

    editor.setMultiLine (false, false);
    editor.setReturnKeyStartsNewLine (false);
    editor.setSelectAllWhenFocused (true);
    editor.setJustification (juce::Justification::centred);
    editor.setFont (getMontserratMediumFont (16.0f));
    editor.setText (defaultText, false);
    // The editor's own background and outlines are transparent, leaving the fill and the focus
    // outline to EditorBg.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::highlightColourId, DialogColours::accent.withAlpha ((juce::uint8) 0x42));
    editor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    editor.setColour (juce::CaretComponent::caretColourId, DialogColours::accent);
    editor.setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    editor.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff383838));

    editor.onFocusGained = [this] { setFieldFocused (true); };
    editor.onFocusLost = [this] { setFieldFocused (false); };
    editor.onReturnKey = [this] { confirm(); };
    editor.onEscapeKey = [this] { answer (onCancel); };
    editor.onTextChange = [this] { showAdvice(); };

    confirmButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { answer (onCancel); };
    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);

    setSize (defaultWidth, defaultHeight);
}

juce::String HuxNamePrompt::getMessage() const
{
    return messageLabel.getText();
}

void HuxNamePrompt::setAdviser (Adviser newAdviser)
{
    adviser = std::move (newAdviser);
    showAdvice();
}

NameAdvice HuxNamePrompt::showAdvice()
{
    // With no adviser the advice is empty, so the message shows and nothing is refused.
    const auto advice = adviser ? adviser (editor.getText().trim()) : NameAdvice {};
    const auto remarked = advice.remark.isNotEmpty();
    // An empty remark brings back the prompt's own message in white.
    messageLabel.setText (remarked ? advice.remark : promptMessage, juce::dontSendNotification);
    messageLabel.setColour (juce::Label::textColourId, remarked ? DialogColours::accent : juce::Colours::white);
    return advice;
}

void HuxNamePrompt::confirm()
{
    // Trimmed, so the text handed on is the text the adviser judged.
    const auto text = editor.getText().trim();

    if (showAdvice().refused)
    {
        // The text stays as typed, to be mended in place.
        if (editor.isShowing())
            editor.grabKeyboardFocus();
        return;
    }

    // The lambda holds copies of onConfirm and the text, so running it reads nothing of the
    // prompt.
    answer ([callback = onConfirm, text] {
        if (callback)
            callback (text);
    });
}

void HuxNamePrompt::setFieldFocused (bool focused)
{
    editorBg.focused = focused;
    editorBg.repaint();
}

void HuxNamePrompt::parentHierarchyChanged()
{
    // Only the first hierarchy change posts the focus request; later reparenting does not take the
    // focus again.
    if (focusRequested)
        return;

    focusRequested = true;
    // After the current event, when the overlay holding the prompt is on its host.
    juce::MessageManager::callAsync ([field = juce::Component::SafePointer<juce::TextEditor> (&editor)] {
        if (field == nullptr)
            return;
        if (field->isShowing())
            field->grabKeyboardFocus();
        // Selected even when not showing, so the default text stays selected.
        field->selectAll();
    });
}

void HuxNamePrompt::resized()
{
    HuxDialogBase::resized();

    const auto headerBottom = juce::jmin (getHeight(), 48);
    // Centres the 112 px block under the header: at 224 high, top is 48 plus 32, so the message
    // label sits at 86 and the field runs from 116 to 148, above the buttons at 180.
    const auto top = headerBottom + juce::jmax (0, (getHeight() - headerBottom - 112) / 2);
    const auto width = juce::jmax (0, getWidth() - 24);
    messageLabel.setBounds (12, top + 6, width, 16);
    editorBg.setBounds (24, top + 36, juce::jmax (0, getWidth() - 48), 32);
    editor.setBounds (editorBg.getBounds());

    const auto x = firstOfTwoButtonsX();
    confirmButton.setBounds (x, buttonTop(), buttonWidth, buttonHeight);
    cancelButton.setBounds (x + secondButtonOffset, buttonTop(), buttonWidth, buttonHeight);
}

void HuxNamePrompt::FocusTextEditor::focusGained (FocusChangeType cause)
{
    // The base handles the focus change first, then the prompt hears of it.
    juce::TextEditor::focusGained (cause);
    if (onFocusGained)
        onFocusGained();
}

void HuxNamePrompt::FocusTextEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    if (onFocusLost)
        onFocusLost();
}

void HuxNamePrompt::EditorBg::paint (juce::Graphics& g)
{
    g.setColour (DialogColours::control);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), fieldCornerRadius);
    if (! focused)
        return;

    g.setColour (juce::Colours::white);
    // Inset by half a pixel so the one-pixel outline lies inside the bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, (float) getWidth() - 1.0f), juce::jmax (0.0f, (float) getHeight() - 1.0f), fieldCornerRadius, 1.0f);
}
} // namespace huxDSP::presets
