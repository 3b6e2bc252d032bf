#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the editor paints over its header's controls: the preset bar's fading click highlight,
    the dot above the active tab, the logo with its hover shade and the TUNER icon. It lies
    above those controls and under every overlay (the tuner, the info card, the 7170 developer
    card and the dialogs), which so cover and dim it like the rest of the window. It takes no
    clicks.

    It knows nothing of the editor: each paint asks for a Description of what to draw where,
    and draws just that. Message thread. */
class HeaderDecorations : public juce::Component
{
public:
    /** What to draw and where, in this component's coordinates. */
    struct Description
    {
        juce::Rectangle<int> presetBar;
        float presetBarHighlight = 0.0f; // the highlight's opacity; 0: none
        juce::Rectangle<float> tabDot;
        juce::Rectangle<int> logo;
        float logoShade = 0.0f;           // the opacity of the shade over the logo; 0: none
        juce::Rectangle<float> tunerIcon; // empty: not drawn
    };

    /** logo and tunerIcon may be null images, which are not drawn. */
    HeaderDecorations (juce::Image logo, juce::Image tunerIcon, std::function<Description()> describe);
    ~HeaderDecorations() override;

    void paint (juce::Graphics&) override;

private:
    void paintPresetBarHighlight (juce::Graphics&, const Description&) const;
    void paintLogo (juce::Graphics&, const Description&) const;
    void paintTunerIcon (juce::Graphics&, const Description&) const;

    const juce::Image logoImage, tunerIconImage;
    const std::function<Description()> describe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderDecorations)
};
