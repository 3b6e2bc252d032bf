/*
 * Fades a control's hover amount and stores it in the control's properties, where
 * getStandaloneHoverAmount reads it. The holder, kept in those properties, owns the animator by
 * reference count and registers it as a mouse listener; each enter or exit restarts the fade from
 * the current amount.
 */
#include "HoverAnimator.h"

#include "ui/lookandfeel/UiClock.h"

namespace juce::galdren_standalone
{
HoverAnimator::HoverAnimator (Component& target)
    : component (&target)
{
}

// Unsubscribing from the tick comes first; the SafePointer is null once the control is gone, and
// the listener is then not removed.
HoverAnimator::~HoverAnimator()
{
    tick.reset();
    if (component != nullptr)
        component->removeMouseListener (this);
}

void HoverAnimator::mouseEnter (const MouseEvent&)
{
    fadeTo (1.0f);
}

void HoverAnimator::mouseExit (const MouseEvent&)
{
    fadeTo (0.0f);
}

void HoverAnimator::fadeTo (float target)
{
    from = current;
    to = target;
    fadeStartMs = UiClock::nowMs();
    if (! tick.has_value())
        tick.emplace ([this] { step(); });
}

void HoverAnimator::step()
{
    if (component == nullptr)
    {
        tick.reset();
        return;
    }

    // Progress is elapsed time over fadeMs, clamped to 0..1: 75 ms into a fade from 0.2 to 1 gives
    // t = 0.5 and current = 0.6.
    const auto t = jlimit (0.0f, 1.0f, (float) UiClock::elapsedMs (fadeStartMs, UiClock::nowMs()) / (float) fadeMs);
    current = from + (to - from) * t;
    component->getProperties().set (standaloneProperties::hoverAlpha, (double) current);
    component->repaint();

    // The subscription is dropped at the end, so a settled control is no longer stepped.
    if (t >= 1.0f)
        tick.reset();
}

HoverAnimatorHolder::HoverAnimatorHolder (Component& target)
    : animator (new HoverAnimator (target))
{
    target.getProperties().set (standaloneProperties::hoverAlpha, 0.0);
    target.addMouseListener (animator.get(), true);
}

void attachHoverAnimator (Component& component)
{
    auto& properties = component.getProperties();
    if (! properties.contains (standaloneProperties::hoverAnimator))
        properties.set (standaloneProperties::hoverAnimator, var (new HoverAnimatorHolder (component)));
}

float getStandaloneHoverAmount (const Component& component, bool highlighted)
{
    if (! component.isEnabled())
        return 0.0f;

    if (const auto* amount = component.getProperties().getVarPointer (standaloneProperties::hoverAlpha))
        return jlimit (0.0f, 1.0f, (float) (double) *amount);

    return highlighted ? 1.0f : 0.0f;
}
} // namespace juce::galdren_standalone
