#include "editor/views/tuner/TunerDisplay.h"

#include <cmath>

namespace
{
constexpr float needleDecay = 0.93f; // per tick once the signal is lost
constexpr double becomeLostSeconds = 0.3, becomeActiveSeconds = 0.1;
constexpr double inTuneFlashSeconds = 0.15;
constexpr float lostNoteAlpha = 0.4f;

/** Cents beyond 45 approach 50 without reaching it, so the needle never pins to the end. */
float softLimitCents (float cents) noexcept
{
    const auto magnitude = std::abs (cents);
    if (magnitude <= 45.0f)
        return cents;

    const auto over = magnitude - 45.0f;
    return std::copysign (45.0f + 5.0f * over / (over + 5.0f), cents);
}
} // namespace

TunerDisplay::Timing TunerDisplay::timingFor (bool fastMode) noexcept
{
    if (fastMode)
        return { 0.10, 0.10f, 0.18f, 0.32, 0.38 };
    return { 0.13, 0.07f, 0.12f, 0.25, 0.30 };
}

void TunerDisplay::update (const TunerPanelReading& latest, double now, bool fastMode)
{
    const auto timing = timingFor (fastMode);

    fresh = latest.valid && now - latest.time <= freshness;
    if (fresh)
    {
        lastFreshTime = now;
        lastFreshCents = latest.cents;
    }

    updateNeedle (now, timing);

    const auto lostChanged = lost != wasLost;
    wasLost = lost;
    if (lostChanged)
        activeLevel.setTarget (lost ? 0.0f : 1.0f, now, lost ? becomeLostSeconds : becomeActiveSeconds);
    activeLevel.update (now);

    updateNote (latest, now, timing.noteFade);

    const auto wasInTune = inTune;
    inTune = fresh && std::abs (needle) <= 1.0f;
    if (inTune && ! wasInTune)
        inTuneSince = now;

    updateLabels (latest, now);
}

void TunerDisplay::updateNeedle (double now, const Timing& timing)
{
    if (! fresh && now - lastFreshTime >= timing.hold)
    {
        needle *= needleDecay;
        displayCents = needle;

        if (! wasLost)
        {
            lostStart = now;
            lostStartBrightness = brightness > 0.0f ? brightness : 1.0f;
        }

        brightness = (1.0f - smoothStep ((now - lostStart) / timing.fadeOut)) * lostStartBrightness;
        lost = true;
    }
    else
    {
        // Fresh, or inside the hold time: keep following the last fresh reading. A reading
        // without a pitch carries 0 cents, which would swing the needle to the centre.
        const auto target = softLimitCents (lastFreshCents);
        const auto k = std::abs (target) < 4.0f ? timing.kNear : timing.kFar;
        needle += (target - needle) * k;
        displayCents = juce::jlimit (-50.0f, 50.0f, needle);
        brightness = 1.0f;
        lost = false;
    }

    if (! std::isfinite (displayCents))
        displayCents = 0.0f;
    if (! std::isfinite (needle))
        needle = displayCents;
}

void TunerDisplay::updateNote (const TunerPanelReading& latest, double now, double fadeSeconds)
{
    if (fresh)
    {
        pendingNote = tunerPitchClass (latest.midiNote);
        pendingAlpha = 1.0f;
    }
    else if (lost)
    {
        pendingNote = "-";
        pendingAlpha = lostNoteAlpha;
    }
    else
    {
        pendingNote = shownNote;
        pendingAlpha = shownAlpha;
    }

    if (noteFadeState == NoteFade::idle)
    {
        noteFade = 1.0f;
        if (pendingNote == shownNote && pendingAlpha == shownAlpha)
            return;

        noteFadeState = NoteFade::fadingOut;
        noteFadeStart = now;
    }

    const auto ratio = (now - noteFadeStart) / fadeSeconds;

    if (noteFadeState == NoteFade::fadingOut)
    {
        noteFade = 1.0f - smoothStep (ratio);
        if (ratio >= 1.0)
        {
            shownNote = pendingNote;
            shownAlpha = pendingAlpha;
            noteFadeState = NoteFade::fadingIn;
            noteFadeStart = now;
        }
    }
    else
    {
        noteFade = smoothStep (ratio);
        if (ratio >= 1.0)
        {
            noteFade = 1.0f;
            noteFadeState = NoteFade::idle;
        }
    }
}

void TunerDisplay::updateLabels (const TunerPanelReading& latest, double now)
{
    if (fresh)
    {
        const auto flashing = inTuneSince > 0.0 && now - inTuneSince <= inTuneFlashSeconds;
        labelColour = flashing ? TunerColours::meterGreen : TunerColours::label;

        // The note, frequency and cents texts tell one reading: while the note shown fades out
        // to another, they keep the last reading of the note that still shows. The cents are the
        // reading's own; the needle only eases towards them.
        if (tunerPitchClass (latest.midiNote) == shownNote)
        {
            frequencyText = latest.frequency > 0.0f && std::isfinite (latest.frequency) ? juce::String ((int) std::round (latest.frequency)) + " Hz" : juce::String();

            const auto roundedCents = std::isfinite (latest.cents) ? (int) std::round (juce::jlimit (-50.0f, 50.0f, latest.cents)) : 0;
            centsText = (roundedCents >= 0 ? "+" : "") + juce::String (roundedCents) + " Cents";
        }
    }
    else if (lost)
    {
        frequencyText.clear();
        centsText.clear();
        labelColour = TunerColours::label;
    }
}
