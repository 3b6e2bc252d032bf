/*
 * A dialog button that eases its fill between the resting and accent colours: each mouse handler
 * sets a target, blendTowards records where the blend starts and when, and a 16 ms timer moves
 * blend along by elapsed time until it arrives, then stops; each step repaints, and paintButton
 * reads blend.
 */
#include "presets/DialogButton.h"

#include "presets/DialogColours.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/UiClock.h"

namespace huxDSP::presets
{
namespace
{
constexpr float blendMs = 150.0f;
constexpr float cornerRadius = 12.0f;
} // namespace

DialogButton::DialogButton (const juce::String& buttonText)
    : juce::TextButton (buttonText)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void DialogButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::TextButton::mouseEnter (e);
    blendTowards (1.0f);
}

void DialogButton::mouseExit (const juce::MouseEvent& e)
{
    juce::TextButton::mouseExit (e);
    blendTowards (0.0f);
}

void DialogButton::mouseDown (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDown (e);
    blendTowards (1.0f);
}

void DialogButton::blendTowards (float target)
{
    // Starting from the blend now shown, not from 0 or 1, lets a reversal mid-way turn back
    // smoothly from where it is.
    blendFrom = blend;
    blendTo = juce::jlimit (0.0f, 1.0f, target);
    blendStartMs = UiClock::nowMs();
    startTimer (16);
}

void DialogButton::timerCallback()
{
    const auto elapsed = (float) UiClock::elapsedMs (blendStartMs, UiClock::nowMs());
    // Driven by elapsed time rather than by tick count: 75 ms in gives 0.5, halfway from blendFrom
    // to blendTo.
    const auto progress = juce::jlimit (0.0f, 1.0f, elapsed / blendMs);
    blend = blendFrom + (blendTo - blendFrom) * progress;
    if (progress >= 1.0f)
        stopTimer();
    repaint();
}

void DialogButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    // Held down, the fill is the full accent whatever the blend, with half-white laid over it.
    const auto amount = shouldDrawButtonAsDown ? 1.0f : juce::jlimit (0.0f, 1.0f, blend);
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (DialogColours::control.interpolatedWith (DialogColours::accent, amount));
    g.fillRoundedRectangle (bounds, cornerRadius);
    if (shouldDrawButtonAsDown)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
        g.fillRoundedRectangle (bounds, cornerRadius);
    }

    g.setColour (juce::Colours::white);
    g.setFont (getMontserratMediumFont (16.0f));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}
} // namespace huxDSP::presets
