#pragma once

/** std::sin over a block of floats, bit for bit the C library's value for every input.

    The C library (glibc) computes sinf by a quadrant reduction and two short polynomials in
    double, fused in its FMA build (CPUs with AVX2 and FMA) and rounded step by step in its
    baseline build. The block form runs the evaluation of the build that runs (Avx2Quad or
    Sse2Quad) four samples at a time, so each lane holds exactly what std::sin gives there;
    inputs outside its range (tiny, beyond +-120, not finite) go to std::sin itself. Elsewhere it
    calls std::sin per sample. Audio thread or any; no state. */
namespace BlockSine
{
/** out[i] = std::sin (in[i]) for i < n; in and out may be the same array. */
void compute (const float* in, float* out, int n) noexcept;
} // namespace BlockSine
