#pragma once

#include "presets/DialogButton.h"
#include "presets/HuxDialogBase.h"

namespace huxDSP::presets
{
/** A notice: title, message and one "OK" button. OK, Return and Escape (without shift, ctrl or
    alt) answer it; it uses no other key. Message thread. */
class HuxOK : public HuxDialogBase
{
public:
    HuxOK (const juce::String& title, const juce::String& message);

    /** Runs for the first answer. */
    std::function<void()> onOk;

    const juce::String& getMessage() const noexcept { return message; }

    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    const juce::String message;
    DialogButton okButton { "OK" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HuxOK)
};
} // namespace huxDSP::presets
