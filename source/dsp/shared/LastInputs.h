#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

/** The inputs a value was last worked out from, so that the work is done again only when one of
    them changed: compared bit for bit (the same inputs give the same result), or taken as
    unchanged while each lies within a tolerance of its last value (a NaN never does).
    Invalidated inputs always ask for the work. Plain values; audio thread. */
template <size_t NumInputs, typename Value = float>
class LastInputs
{
public:
    /** Compared bit for bit. */
    LastInputs() noexcept = default;

    /** Compared within tolerance. */
    explicit LastInputs (Value tolerated) noexcept : tolerance (tolerated), exact (false) {}

    /** True (and remembers the inputs) unless they are the same as the last ones. */
    bool changed (const std::array<Value, NumInputs>& inputs) noexcept
    {
        if (valid && same (inputs))
            return false;

        values = inputs;
        valid = true;
        return true;
    }

    void invalidate() noexcept { valid = false; }

private:
    bool same (const std::array<Value, NumInputs>& inputs) const noexcept
    {
        if (exact)
            return std::memcmp (inputs.data(), values.data(), sizeof (values)) == 0;

        for (size_t i = 0; i < NumInputs; ++i)
            if (! (std::abs (inputs[i] - values[i]) <= tolerance))
                return false;
        return true;
    }

    std::array<Value, NumInputs> values {};
    Value tolerance {};
    bool exact = true, valid = false;
};

/** The inputs of a filter design: a redesign is due only when one of them moves by more than
    1e-4. */
template <size_t NumInputs>
class DesignInputs : public LastInputs<NumInputs>
{
public:
    DesignInputs() noexcept : LastInputs<NumInputs> (1.0e-4f) {}
};
