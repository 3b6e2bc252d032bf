#pragma once

#include <array>
#include <cstring>

/** The inputs a value was last worked out from, compared bit for bit: the same inputs give the
    same result, so the work is due only when one of them changed at all. Invalidated inputs
    always ask for the work. Plain values; audio thread. */
template <size_t NumInputs>
class ExactInputs
{
public:
    /** True (and remembers the inputs) unless they equal the last ones bit for bit. */
    bool changed (const std::array<float, NumInputs>& inputs) noexcept
    {
        if (valid && std::memcmp (inputs.data(), values.data(), sizeof (values)) == 0)
            return false;

        values = inputs;
        valid = true;
        return true;
    }

    void invalidate() noexcept { valid = false; }

private:
    std::array<float, NumInputs> values{};
    bool valid = false;
};
