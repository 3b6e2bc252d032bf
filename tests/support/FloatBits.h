#pragma once

#include <cstdint>
#include <cstring>

/** A float's bit pattern and back, for tests that compare results bit for bit or sweep inputs
    over bit patterns. */
namespace floatbits
{
inline std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

inline float fromBits (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}
} // namespace floatbits
