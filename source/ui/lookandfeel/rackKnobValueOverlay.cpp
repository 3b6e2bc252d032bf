/*
 * Runs the knob read-out as a state machine. A mouse listener on the knob turns its presses into
 * show and its releases into the hold. The wrapped onValueChange refreshes the text while the
 * overlay is visible. step, called with UiClock time, runs the fade-in, the hold and the fade-out
 * until the overlay hides itself. paint draws a translucent dark disc inset from the bounds, with
 * the text fitted on one line.
 */
#include "ui/lookandfeel/rackKnobValueOverlay.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/UiClock.h"

namespace
{
// An overlay 80 pixels wide gets a disc 56 pixels across.
constexpr int discInset = 12;
constexpr juce::uint32 discArgb = 0xa6000000; // black at alpha 166
} // namespace

rackKnobValueOverlay::rackKnobValueOverlay (juce::Slider& k, std::function<juce::String()> textForValue, int hold, int fadeIn, int fadeOut)
    : knob (&k),
      valueText (std::move (textForValue)),
      font (getMontserratMediumFont (18.0f)),
      holdMs (hold),
      fadeInMs (fadeIn),
      fadeOutMs (fadeOut)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    setAlpha (0.0f);

    // Registered without nested children; show and mouseUp also check eventComponent, so only the
    // knob's own presses count.
    k.addMouseListener (&knobListener, false);
    savedOnValueChange = k.onValueChange;
    k.onValueChange = [this] {
        if (savedOnValueChange != nullptr)
            savedOnValueChange();
        // Only a visible overlay refreshes its text; show reads the value afresh on each press.
        if (isVisible())
        {
            text = valueText();
            repaint();
        }
    };
}

rackKnobValueOverlay::~rackKnobValueOverlay()
{
    if (knob != nullptr)
    {
        knob->removeMouseListener (&knobListener);
        knob->onValueChange = savedOnValueChange;
    }
}

void rackKnobValueOverlay::setFont (const juce::Font& newFont)
{
    font = newFont;
    repaint();
}

void rackKnobValueOverlay::KnobListener::mouseDown (const juce::MouseEvent& e)
{
    if (overlay != nullptr)
        overlay->show (e);
}

void rackKnobValueOverlay::KnobListener::mouseUp (const juce::MouseEvent& e)
{
    // A release during the fade-in starts the hold at the alpha reached, since holding does not
    // touch the alpha.
    if (overlay != nullptr && e.eventComponent == overlay->knob.getComponent() && overlay->isVisible())
        overlay->enterState (State::holding, UiClock::nowMs());
}

void rackKnobValueOverlay::show (const juce::MouseEvent& e)
{
    if (e.eventComponent != knob.getComponent())
        return;

    text = valueText();
    setVisible (true);
    // Any state but hidden, including the fade-out, jumps to full alpha and shown; only a hidden
    // overlay fades in from 0.
    if (state != State::hidden)
    {
        setAlpha (1.0f);
        enterState (State::shown, UiClock::nowMs());
    }
    else
    {
        setAlpha (0.0f);
        enterState (State::fadingIn, UiClock::nowMs());
    }
    repaint();
}

void rackKnobValueOverlay::enterState (State newState, juce::uint32 nowMs)
{
    state = newState;
    stateStartMs = nowMs;
}

void rackKnobValueOverlay::step (juce::uint32 nowMs)
{
    const auto elapsed = (float) UiClock::elapsedMs (stateStartMs, nowMs);

    switch (state)
    {
        case State::fadingIn:
        {
            // With fadeInMs 200 and 50 ms elapsed the alpha is 0.25; a fade below 1 ms shows at
            // once.
            const auto alpha = fadeInMs < 1 ? 1.0f : juce::jlimit (0.0f, 1.0f, elapsed / (float) fadeInMs);
            setAlpha (alpha);
            if (alpha >= 0.999f)
            {
                setAlpha (1.0f);
                // shown never reads stateStartMs, so the state is set without a time.
                state = State::shown;
            }
            break;
        }

        case State::holding:
            if (elapsed >= (float) holdMs)
                enterState (State::fadingOut, nowMs);
            break;

        case State::fadingOut:
        {
            // A fade below 1 ms hides the overlay on the first step of the fade-out.
            const auto alpha = fadeOutMs < 1 ? 0.0f : juce::jlimit (0.0f, 1.0f, 1.0f - elapsed / (float) fadeOutMs);
            setAlpha (alpha);
            if (alpha <= 0.001f)
            {
                setAlpha (0.0f);
                // Hidden and invisible, so the next press fades in from 0 again.
                setVisible (false);
                state = State::hidden;
            }
            break;
        }

        case State::hidden:
        case State::shown:
            break;
    }
}

void rackKnobValueOverlay::paint (juce::Graphics& g)
{
    // With no text nothing is drawn, the disc included.
    if (text.isEmpty())
        return;

    const auto disc = getLocalBounds().reduced (discInset);
    g.setColour (juce::Colour (discArgb));
    g.fillEllipse (disc.toFloat());

    g.setColour (juce::Colours::white);
    g.setFont (font);
    // The text is fitted into the disc's bounding rectangle on at most one line.
    g.drawFittedText (text, disc, juce::Justification::centred, 1);
}
