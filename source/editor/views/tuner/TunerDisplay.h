#pragma once

#include "editor/views/tuner/SmoothFade.h"
#include "editor/views/tuner/TunerColours.h"
#include "editor/views/tuner/TunerPanelReading.h"

#include <juce_graphics/juce_graphics.h>

/** What the tuner panel shows, worked out once per tick from the newest reading: the smoothed
    needle, whether the signal counts as lost (no fresh reading for the hold time) with the
    light's fade-out, the note text with its fade between notes, the in-tune flash and the
    frequency and cents texts. Times are seconds of the panel's clock. Message thread.
*/
class TunerDisplay
{
public:
    /** The constants of a tick, which depend on the tuner's mode. */
    struct Timing
    {
        double noteFade;   // one half of a note change: fade out, then in
        float kNear, kFar; // needle factors within 4 cents and beyond
        double hold;       // how long the last fresh reading is followed
        double fadeOut;    // the light's fade once the signal is lost
    };

    static Timing timingFor (bool fastMode) noexcept;

    /** A reading older than this counts as none. */
    static constexpr double freshness = 0.35;

    /** One tick: freshness, needle, lost state, note, in-tune window and label texts. */
    void update (const TunerPanelReading& latest, double now, bool fastMode);

    bool isFresh() const noexcept { return fresh; }
    bool isLost() const noexcept { return lost; }
    bool isInTune() const noexcept { return inTune; }

    /** Smoothed cents, also while the signal fades out; 0 at start. */
    float getNeedle() const noexcept { return needle; }
    /** The needle clamped to -50..+50. */
    float getDisplayCents() const noexcept { return displayCents; }
    /** Strength of the meter light while a lost signal fades out (1 while shown). */
    float getBrightness() const noexcept { return brightness; }
    /** 0 while idle, 1 while a signal is shown, gliding between. */
    float getActiveLevel() const noexcept { return activeLevel.getValue(); }

    const juce::String& getNoteText() const noexcept { return shownNote; }
    /** The note's alpha, dipping to 0 in the middle of a note change. */
    float getNoteAlpha() const noexcept { return shownAlpha * noteFade; }

    /** The frequency and cents of the newest reading of the note shown, empty once the signal is lost. */
    const juce::String& getFrequencyText() const noexcept { return frequencyText; }
    const juce::String& getCentsText() const noexcept { return centsText; }
    /** Green for 150 ms after the needle enters the +-1 cent window, else the label colour. */
    juce::Colour getLabelColour() const noexcept { return labelColour; }

private:
    void updateNeedle (double now, const Timing& timing);
    void updateNote (const TunerPanelReading& latest, double now, double fadeSeconds);
    void updateLabels (const TunerPanelReading& latest, double now);

    enum class NoteFade
    {
        idle,
        fadingOut,
        fadingIn
    };

    bool fresh = false;
    double lastFreshTime = 0.0;
    float lastFreshCents = 0.0f;
    float needle = 0.0f, displayCents = 0.0f;
    float brightness = 0.0f;
    bool lost = true, wasLost = true;
    double lostStart = 0.0;
    float lostStartBrightness = 1.0f;
    SmoothFade activeLevel;

    juce::String shownNote { "-" }, pendingNote { "-" };
    float shownAlpha = 0.35f, pendingAlpha = 0.35f;
    float noteFade = 1.0f;
    NoteFade noteFadeState = NoteFade::idle;
    double noteFadeStart = 0.0;

    bool inTune = false;
    double inTuneSince = -1.0;
    juce::String frequencyText, centsText;
    juce::Colour labelColour { TunerColours::label };
};
