#pragma once

#include <juce_core/juce_core.h>

/** t x t x (3 - 2t) with t clamped to 0..1. */
inline float smoothStep (double t) noexcept
{
    const auto x = (float) juce::jlimit (0.0, 1.0, t);
    return x * x * (3.0f - 2.0f * x);
}

/** A value that glides to its target along a smoothstep, on the tuner panel's clock (seconds).
    A new target starts a glide from wherever the value is; a glide that has run its time ends
    exactly on the target. Message thread. */
class SmoothFade
{
public:
    explicit SmoothFade (float initialValue = 0.0f) noexcept
        : value (initialValue), from (initialValue), target (initialValue)
    {
    }

    /** Starts a glide of durationSeconds to newTarget when it differs from the current target. */
    void setTarget (float newTarget, double now, double durationSeconds) noexcept
    {
        if (newTarget != target)
            glide (value, newTarget, now, durationSeconds);
    }

    /** Starts a glide of durationSeconds from fromValue to toValue, whatever runs now. */
    void glide (float fromValue, float toValue, double now, double durationSeconds) noexcept
    {
        value = from = fromValue;
        target = toValue;
        start = now;
        duration = durationSeconds;
        running = true;
    }

    /** Advances the glide to now and returns the value. */
    float update (double now) noexcept
    {
        if (! running)
            return value = target;

        const auto ratio = duration > 0.0 ? (now - start) / duration : 1.0;
        if (ratio >= 1.0)
        {
            running = false;
            return value = target;
        }

        return value = from + (target - from) * smoothStep (ratio);
    }

    float getValue() const noexcept { return value; }

private:
    float value, from, target;
    double start = 0.0, duration = 0.0;
    bool running = false;
};
