#pragma once

#include <array>
#include <cmath>

/** The inputs a filter was last designed from: a redesign is due only when one of them moves
    by more than 1e-4. Invalidated caches always ask for a redesign. */
template <size_t NumInputs>
class DesignCache
{
public:
    /** True (and remembers the inputs) when any input moved beyond the tolerance. */
    bool changed (const std::array<float, NumInputs>& inputs) noexcept
    {
        bool moved = false;
        for (size_t i = 0; i < NumInputs; ++i)
            moved = moved || ! (std::abs (inputs[i] - values[i]) <= 1.0e-4f);

        if (moved)
            values = inputs;
        return moved;
    }

    void invalidate() noexcept { values.fill (sentinel); }

private:
    static constexpr float sentinel = 1.0e9f;
    std::array<float, NumInputs> values = filled();

    static std::array<float, NumInputs> filled() noexcept
    {
        std::array<float, NumInputs> a{};
        a.fill (sentinel);
        return a;
    }
};
