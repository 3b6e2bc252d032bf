#pragma once

#include <cstdint>

namespace artgen
{
/** A small integer generator (xorshift32 over a mixed seed): the only source of noise in the
    pictures, so every run draws the same pixels. */
class SeededRandom
{
public:
    explicit SeededRandom (std::uint32_t seed) noexcept
        : state (mix (seed))
    {
    }

    std::uint32_t next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    /** Uniform in [0, 1). */
    float unit() noexcept { return (float) (next() >> 8) * (1.0f / 16777216.0f); }

    /** Seed from a text, e.g. a picture's name. */
    static std::uint32_t seedFor (const char* text) noexcept
    {
        std::uint32_t hash = 2166136261u;
        for (; *text != 0; ++text)
            hash = (hash ^ (std::uint8_t) *text) * 16777619u;
        return hash;
    }

private:
    static std::uint32_t mix (std::uint32_t x) noexcept
    {
        x ^= x >> 16;
        x *= 0x7feb352du;
        x ^= x >> 15;
        x *= 0x846ca68bu;
        x ^= x >> 16;
        return x != 0 ? x : 0x9e3779b9u;
    }

    std::uint32_t state;
};
} // namespace artgen
