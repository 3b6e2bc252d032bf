#pragma once

#include "editor/views/SFXView.h"
#include "ui/lookandfeel/InteractiveSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

/** "REVERB DEV LAB": a tuning panel laid over the effects view. A scrolling list of 72 labelled
    sliders over the main reverb parameters and the developer reverb parameters, a toggle for the
    audible-length debug mode, two live estimates (the core RT60 target and the audible tail, in
    seconds, refreshed every 66 ms) and a close button.

    Everything it changes goes through the processor's parameters; the card keeps nothing. The
    close button calls onClose, which must not destroy the card synchronously from inside the
    click (the effects view defers it). Message thread.
*/
class SFXView::ReverbDevCard : public juce::Component,
                               private juce::Timer
{
public:
    ReverbDevCard (GaldrenAudioProcessor&, std::function<void()> onClose);
    ~ReverbDevCard() override;

    /** The settings the estimates read, as plain parameter values. */
    struct EstimateInputs
    {
        float decay = 0.0f; // 0..1
        float predelayMs = 0.0f;
        float minSeconds = 0.0f, midSeconds = 0.0f, maxSeconds = 0.0f;
        float tailExtSend = 0.0f, tailExtMix = 0.0f, tailExtRt60 = 0.0f;
    };

    struct Estimate
    {
        float coreSeconds = 0.0f; // the reverb core's RT60 target
        float tailSeconds = 0.0f; // predelay + core + tail extender
    };

    /** The estimate for a setting: the decay scale's three seconds forced at least 0.01 s apart,
        the extender fading in above 35 % decay, the predelay counting up to 0.3 s. */
    static Estimate estimate (const EstimateInputs&) noexcept;

    /** Recomputes the two estimate lines from the parameters; leaves them as they are when one
        of the parameters is missing. */
    void updateEstimates();

    int getNumRows() const noexcept { return (int) rows.size(); }
    /** The slider of the row that edits parameterId, or null. */
    InteractiveSlider* findSlider (const juce::String& parameterId) const;
    juce::String getRt60Text() const { return rt60Line.getText(); }
    juce::String getTailText() const { return tailLine.getText(); }
    juce::Button& getCloseButton() noexcept { return closeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** One labelled slider; the attachment is declared after the slider so it goes first. */
    struct ReverbDevRow
    {
        juce::String parameterId;
        std::unique_ptr<juce::Label> label;
        std::unique_ptr<InteractiveSlider> slider;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    /** The scrolled list: lays the rows out one under the other. */
    class Content : public juce::Component
    {
    public:
        explicit Content (const std::vector<ReverbDevRow>& rowsToPlace) : rows (rowsToPlace) {}
        void resized() override;

    private:
        const std::vector<ReverbDevRow>& rows;
    };

    void timerCallback() override;
    void addRow (const char* labelText, const char* parameterId);

    GaldrenAudioProcessor& processor;
    std::function<void()> onClose;
    juce::Label title, rt60Line, tailLine;
    juce::ToggleButton debugToggle { "Audible Length Debug (bypass wet HP/LP)" };
    juce::TextButton closeButton { "Close" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> debugAttachment;
    juce::Viewport viewport;
    std::vector<ReverbDevRow> rows;
    Content content { rows };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbDevCard)
};
