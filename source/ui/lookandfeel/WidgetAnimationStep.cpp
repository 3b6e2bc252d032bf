/*
 * Turns UiClock times into a clamped step in seconds and advances the hover fades, click flashes
 * and timed fades once per distinct time.
 */
#include "ui/lookandfeel/WidgetAnimationStep.h"

#include "ui/lookandfeel/ClickFlashes.h"
#include "ui/lookandfeel/ColourFades.h"
#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/UiClock.h"

namespace
{
constexpr float maxStepSeconds = 0.1f;
} // namespace

WidgetAnimationStep::WidgetAnimationStep()
    : lastStepMs (UiClock::nowMs())
{
}

void WidgetAnimationStep::step (juce::uint32 nowMs)
{
    // The first call always runs, even at the constructor's time, and then steps by 0.
    if (stepped && nowMs == lastStepMs)
        return;

    // 16 ms gives 0.016 s, 500 ms is clamped to 0.1 s, and a clock that went back gives 0.
    const auto dt = lastStepMs == 0 ? 1.0f / 60.0f
                                    : juce::jlimit (0.0f, maxStepSeconds, (float) UiClock::elapsedMs (lastStepMs, nowMs) / 1000.0f);
    lastStepMs = nowMs;
    stepped = true;

    stepHoverFades (dt);
    sweepClickFlashes();
    sweepTimedFades();
}
