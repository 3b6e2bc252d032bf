/*
 * Attaches a per-component fader that wakes a timer on mouse enter, mouse exit or forcing. On each
 * tick it steps its alpha towards 0 or 1 and publishes it in the component's properties. Those
 * properties own the fader through a holder, and the fader reaches its component only through a
 * SafePointer, so a deleted component just stops the ticks.
 */
#include "presets/PresetHoverFader.h"

namespace huxDSP::presets
{
namespace
{
const juce::Identifier hoverAlphaProperty ("hoverAlpha");
const juce::Identifier hoverFaderProperty ("hoverFader");

class HoverFader : public juce::ReferenceCountedObject,
                   public juce::MouseListener,
                   private juce::Timer
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<HoverFader>;

    explicit HoverFader (juce::Component& c)
        : component (&c) {}

    // Unregisters only while the component still exists.
    ~HoverFader() override
    {
        if (auto* c = component.getComponent())
            c->removeMouseListener (this);
    }

    void setForced (bool shouldBeForced)
    {
        forced = shouldBeForced;
        startTicks();
    }

    void mouseEnter (const juce::MouseEvent&) override { startTicks(); }
    void mouseExit (const juce::MouseEvent&) override { startTicks(); }

private:
    static constexpr float stepPerTick = 1.0f / 9.0f;

    // Events only wake the timer. The target is worked out on each tick, so repeated enters and
    // exits neither restart nor stack timers.
    void startTicks()
    {
        if (! isTimerRunning())
            startTimer (16);
    }

    void timerCallback() override
    {
        auto* c = component.getComponent();

        if (c == nullptr)
        {
            stopTimer();
            return;
        }

        // isMouseOver (true) counts children too, so moving onto a child keeps the target at 1.
        const auto target = forced || c->isMouseOver (true) ? 1.0f : 0.0f;
        const auto next = alpha < target ? juce::jmin (alpha + stepPerTick, target)
                                         : juce::jmax (alpha - stepPerTick, target);

        // Stops only once alpha already equals the target. Rising from 0 takes nine steps of 1/9,
        // the last one capped at 1 by jmin, and a tenth tick stores 1 and stops the timer.
        if (std::abs (next - alpha) < 0.001f && std::abs (target - alpha) < 0.001f)
        {
            alpha = target;
            c->getProperties().set (hoverAlphaProperty, (double) target);
            stopTimer();
            return;
        }

        alpha = next;
        c->getProperties().set (hoverAlphaProperty, (double) next);
        c->repaint();
    }

    juce::Component::SafePointer<juce::Component> component;
    bool forced = false;
    float alpha = 0.0f;
};

/** Keeps the fader alive for as long as the component's properties hold it. */
class HoverFaderHolder : public juce::DynamicObject
{
public:
    explicit HoverFaderHolder (HoverFader::Ptr f)
        : fader (std::move (f)) {}

    const HoverFader::Ptr fader;
};

HoverFader* findFader (const juce::Component& component)
{
    if (auto* holder = dynamic_cast<HoverFaderHolder*> (component.getProperties()[hoverFaderProperty].getDynamicObject()))
        return holder->fader.get();
    return nullptr;
}
} // namespace

void attachHoverFader (juce::Component& component)
{
    // The fader property marks an attached component, so a second call adds no second listener.
    if (component.getProperties().contains (hoverFaderProperty))
        return;

    HoverFader::Ptr fader (new HoverFader (component));
    // Starts at 0, so getHoverAlpha reads the component as faded out rather than using its
    // fallback.
    component.getProperties().set (hoverAlphaProperty, 0.0);
    component.addMouseListener (fader.get(), false);
    // From here the holder's reference keeps the fader alive after the local Ptr goes away.
    component.getProperties().set (hoverFaderProperty, juce::var (new HoverFaderHolder (fader)));
}

float getHoverAlpha (const juce::Component& component, bool fallback)
{
    const auto* alpha = component.getProperties().getVarPointer (hoverAlphaProperty);

    if (alpha == nullptr)
        return fallback ? 1.0f : 0.0f;

    return juce::jlimit (0.0f, 1.0f, (float) static_cast<double> (*alpha));
}

bool setHoverFaderForced (juce::Component& component, bool forced)
{
    auto* fader = findFader (component);

    if (fader == nullptr)
        return false;

    fader->setForced (forced);
    return true;
}
} // namespace huxDSP::presets
