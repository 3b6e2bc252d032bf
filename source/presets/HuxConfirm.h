#pragma once

#include "presets/DialogButton.h"
#include "presets/HuxDialogBase.h"

namespace huxDSP::presets
{
/** A question: title, message, "OK" and "CANCEL". Return answers OK, Escape (without shift,
    ctrl or alt) answers CANCEL; it uses no other key. Message thread. */
class HuxConfirm : public HuxDialogBase
{
public:
    HuxConfirm (const juce::String& title, const juce::String& message);

    /** One of them runs, for the first answer. */
    std::function<void()> onConfirm;
    std::function<void()> onCancel;

    const juce::String& getMessage() const noexcept { return message; }

    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    const juce::String message;
    DialogButton okButton { "OK" };
    DialogButton cancelButton { "CANCEL" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HuxConfirm)
};
} // namespace huxDSP::presets
