#pragma once

/** std::sin over a block of floats, bit for bit the C library's value for every input.

    On a CPU with AVX2 and FMA the C library (glibc) picks its FMA build of sinf: a quadrant
    reduction and two short polynomials evaluated in double. The block form runs that same
    evaluation four samples at a time with the same fused operations, so each lane holds exactly
    what std::sin gives there; inputs outside its range (tiny, beyond +-120, not finite) go to
    std::sin itself. Other CPUs call std::sin per sample. Audio thread or any; no state. */
namespace BlockSine
{
/** out[i] = std::sin (in[i]) for i < n; in and out may be the same array. */
void compute (const float* in, float* out, int n) noexcept;
} // namespace BlockSine
