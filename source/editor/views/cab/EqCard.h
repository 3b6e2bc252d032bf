#pragma once

#include "editor/views/CabView.h"
#include "processor/ParameterIds.h"
#include "ui/lookandfeel/InteractiveSlider.h"
#include "ui/lookandfeel/SliderValueFlash.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class GaldrenAudioProcessor;

/** The strip of eleven vertical bars across the top of the cabs tab: the post-cab high-pass
    filter, eight EQ bells, the low-pass filter (the EQ section, switched by "cabEqBypass") and
    the UNMUD threshold (the UNMUD section, switched by "unmudOn").

    Each bar is an invisible slider bound to its parameter, with a caption that flashes the value
    while it is dragged. The card paints a fader cap at each bar's position, coloured while its
    section is on and grey while it is off, cross-fading between the two over 150 ms. Touching a
    bar of a switched-off section switches the section on. The cab view tells the card the two
    section states and steps its animation. Message thread.
*/
class CabView::EqCard : public juce::Component
{
public:
    static constexpr int numBars = 11;

    /** Bars 0 to 9 form the EQ section; the last bar is the UNMUD threshold. */
    static constexpr int unmudBar = numBars - 1;

    explicit EqCard (GaldrenAudioProcessor&);
    ~EqCard() override;

    /** Switches the EQ section's look (bars 0 to 9) on or off. */
    void setEqEnabled (bool on);

    /** Switches the UNMUD section's look (the last bar) on or off. */
    void setUnmudEnabled (bool on);

    /** One animation step at nowMs (UiClock time): the value flashes, then the section fades.
        The first call only starts the fades' clock. */
    void animate (juce::uint32 nowMs);

    InteractiveSlider& getBar (int index) { return sliders[(size_t) index]; }
    juce::Label& getCaption (int index) { return labels[(size_t) index]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** One section: its bars, the switch parameter and that parameter's value while the
        section is on, the switch state the view last told and the animated on-ness. */
    struct Section
    {
        int firstBar, lastBar;
        const char* switchId;
        bool switchValueWhenOn;
        bool on = true;
        float fade = 1.0f;
    };

    void setSectionEnabled (Section&, bool on);
    /** Shows the section's captions at 0.3 + 0.7 x its fade, or hides them. */
    void updateCaptions (const Section&, bool visible);
    Section& sectionOf (int bar) noexcept { return bar == unmudBar ? unmudSection : eqSection; }

    /** Writes the section's switch parameter to on, in one change gesture, when it is a
        boolean parameter that is off. */
    void switchOn (const Section&);

    /** Whether captions of a switched-off section hide once their fade has run out. */
    bool captionsHideWhenOff() const noexcept;

    GaldrenAudioProcessor& processor;

    // Declared in this order so that the flashes go first, then the attachments, then the
    // captions, then the sliders they bind.
    std::array<InteractiveSlider, numBars> sliders;
    std::array<juce::Label, numBars> labels;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numBars> attachments;
    std::array<std::unique_ptr<SliderValueFlash>, numBars> flashes;

    Section eqSection{ 0, unmudBar - 1, ParameterIds::cabEqBypass, false };
    Section unmudSection{ unmudBar, unmudBar, ParameterIds::unmudOn, true };
    bool clockStarted = false;
    juce::uint32 lastTickMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqCard)
};
