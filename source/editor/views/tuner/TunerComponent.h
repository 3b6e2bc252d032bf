#pragma once

#include "editor/views/tuner/SmoothFade.h"
#include "editor/views/tuner/TunerDisplay.h"
#include "editor/views/tuner/TunerMeter.h"
#include "editor/views/tuner/TunerPanelReading.h"
#include "editor/views/tuner/TunerReadoutLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The tuner panel laid over the editor while the tuner is open (608 x 400): the note in large
    letters, the frequency, the deviation in cents and a meter of 51 bars with a light that
    glides to the deviation; the A4 reference control, the MUTE toggle and the fast/normal mode
    switch (a click on the title).

    It holds no tuner logic and no timer: at each of its owner's ticks (the editor's 16 ms tick)
    it takes the newest reading from its provider, and every setting goes out through a callback
    the owner supplies. A tick repaints only the parts whose look it changed, so a settled panel
    costs nothing. Its close requests are posted, so
    the owner may delete the panel from onClose. Message thread.
*/
class TunerComponent : public juce::Component,
                       private juce::Button::Listener
{
public:
    using Reading = TunerPanelReading;
    /** Seconds on the clock the readings are stamped with. */
    using Clock = std::function<double()>;

    /** Without a clock, the framework's high-resolution millisecond counter / 1000. */
    TunerComponent (std::function<Reading()> readingProvider, std::function<void()> onClose, Clock clock = {});
    ~TunerComponent() override;

    /** The user switched MUTE (its new state). */
    std::function<void (bool)> onMuteChanged;
    std::function<float()> getReferenceHz;
    std::function<void (float)> setReferenceHz;

    /** Takes the mode from the getter (when there is one) and hands changes to the setter. */
    void setFastModeHandlers (std::function<bool()> getter, std::function<void (bool)> setter);
    bool isFastMode() const noexcept { return fastMode; }
    void updateTitleColour();

    /** Sets MUTE without telling onMuteChanged. */
    void setMuteOn (bool on);
    bool isMuteOn() const noexcept { return muteButton.getToggleState(); }

    const TunerDisplay& getDisplay() const noexcept { return display; }

    /** One tick: mode, hover and flash fades, the reading, the display and the labels. */
    void tick();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Per-component values the panel writes every tick for its children's painting (0..1). */
    static constexpr const char* muteHoverMixProperty = "hux_muteHoverMix";
    static constexpr const char* muteClickFlashMixProperty = "hux_muteClickFlashMix";
    static constexpr const char* referenceHoverMixProperty = "hux_refHoverMix";

    /** The A4 reference: drag (8 px up = +1 Hz), wheel (1 Hz a notch), double-click for 440. */
    class ReferenceControl : public juce::Component
    {
    public:
        static constexpr float minimumHz = 390.0f, maximumHz = 470.0f, defaultHz = 440.0f;

        std::function<float()> getter;
        std::function<void (float)> setter;

        /** The value shown: the getter's while idle, the dragged one while dragging. */
        float getValue() const noexcept { return value; }

        /** Repaints the control when the getter's value is not the one it shows. */
        void refresh();

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

    private:
        float readGetter() const;
        void store (float hz);

        bool dragging = false;
        int dragStartY = 0;
        float dragStartValue = defaultHz;
        float value = defaultHz;
    };

    /** The labels' look: their text as JUCE draws it, without the background and outline, both
        transparent here, which JUCE would still fill at about the cost of the text. A
        TunerReadoutLabel's text is drawn in its own text colour. */
    class LabelLNF : public juce::LookAndFeel_V4
    {
    public:
        void drawLabel (juce::Graphics&, juce::Label&) override;
    };

    /** MUTE's look: dark grey off, red on, lighter with hover, a grey flash on a click. */
    class MuteLNF : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isMouseOverButton, bool isButtonDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
    };

private:
    void buttonClicked (juce::Button*) override;
    double now() const;
    /** Posts onClose; it runs after the current handler has returned, if the panel still exists. */
    void requestClose();
    void showDisplayInLabels();
    void paintPanel (juce::Graphics&);
    /** Draws the panel's body and the meter's floor into the part of panelImage under area. */
    void drawIntoPanelImage (juce::Rectangle<int> area);
    /** Stores a mix value for a child's painting and repaints the child when it changed. */
    static void setMix (juce::Component& component, const juce::Identifier& property, float mix);

    std::function<Reading()> readingProvider;
    std::function<void()> onClose;
    Clock clock;
    Reading latestReading;

    LabelLNF labelLnf; // before the labels, which use it until they go
    juce::Label titleLabel;
    TunerReadoutLabel noteLabel, frequencyLabel, centsLabel;
    juce::TextButton closeButton { "x" }, muteButton { "MUTE" };

    std::function<bool()> fastModeGetter;
    std::function<void (bool)> fastModeSetter;
    bool fastMode = true;

    ReferenceControl referenceControl;
    MuteLNF muteLnf;
    SmoothFade muteHover, referenceHover, muteFlash;
    TunerDisplay display;
    TunerMeterPicture shownFloor = TunerMeterPicture::floorOf (display), shownLight = TunerMeterPicture::lightOf (display);
    juce::Rectangle<int> meterArea;
    juce::Image panelImage; // the panel's body and paintedFloor, at panelImageScale pixels per point
    float panelImageScale = 0.0f;
    TunerMeterPicture paintedFloor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerComponent)
};
