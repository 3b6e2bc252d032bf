#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A value read-out laid over a rack knob: a dark disc with the value text that fades in over
    fadeInMs when the knob is pressed, stays while it is held (following its value), holds for
    holdMs after the release and fades out over fadeOutMs. A press while it shows or fades
    brings it back at once at full alpha; a release within the fade-in keeps the alpha reached,
    and the fade-out then runs from 1.

    It takes no clicks. It listens to the knob's own mouse presses (not those of the knob's
    children) and wraps the knob's onValueChange, the callback that was there running first;
    its destructor gives both back while the knob still exists. The owner places it over the
    knob and steps it with the UiClock's time from its animation timer. Message thread.
*/
class rackKnobValueOverlay : public juce::Component
{
public:
    enum class State
    {
        hidden,
        fadingIn,
        shown,
        holding,
        fadingOut
    };

    /** Starts hidden and fully transparent, in Montserrat Medium 18. */
    rackKnobValueOverlay (juce::Slider& knob, std::function<juce::String()> valueText, int holdMs, int fadeInMs, int fadeOutMs);
    ~rackKnobValueOverlay() override;

    void setFont (const juce::Font&);

    /** Advances the fades and the hold to nowMs (UiClock time). */
    void step (juce::uint32 nowMs);

    State getState() const noexcept { return state; }
    /** The value text being shown. */
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics&) override;

private:
    class KnobListener : public juce::MouseListener
    {
    public:
        explicit KnobListener (rackKnobValueOverlay& owner) : overlay (&owner) {}
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        juce::Component::SafePointer<rackKnobValueOverlay> overlay;
    };

    void show (const juce::MouseEvent&);
    void enterState (State newState, juce::uint32 nowMs);

    juce::Component::SafePointer<juce::Slider> knob;
    std::function<juce::String()> valueText;
    juce::String text;
    juce::Font font;
    std::function<void()> savedOnValueChange;
    State state = State::hidden;
    juce::uint32 stateStartMs = 0;
    int holdMs = 0, fadeInMs = 0, fadeOutMs = 0;
    KnobListener knobListener { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (rackKnobValueOverlay)
};
