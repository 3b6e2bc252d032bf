#pragma once

#include "ExpfBatch.h"
#include "LibraryQuads.h"

#include <cmath>

namespace FastTanhTerms
{
/** The odd Taylor series of tanh up to a^19, for 0 <= a < 0.5; the first term left out is below
    1e-10 at a = 0.5. Real is double or a vector of doubles: the same operations in each lane.
    Always inlined, so a vector is never passed to a build without its registers. */
template <typename Real>
[[gnu::always_inline]] inline Real taylor (Real a) noexcept
{
    const auto a2 = a * a;
    auto p = a2 * (-443861162.0 / 1856156927625.0) + 6404582.0 / 10854718875.0;
    p = p * a2 - 929569.0 / 638512875.0;
    p = p * a2 + 21844.0 / 6081075.0;
    p = p * a2 - 1382.0 / 155925.0;
    p = p * a2 + 62.0 / 2835.0;
    p = p * a2 - 17.0 / 315.0;
    p = p * a2 + 2.0 / 15.0;
    p = p * a2 - 1.0 / 3.0;
    return a + a * a2 * p;
}

/** tanh |x| from e = e^2|x|. */
template <typename Real>
[[gnu::always_inline]] inline Real fromExponential (Real e) noexcept
{
    return 1.0 - 2.0 / (e + 1.0);
}
} // namespace FastTanhTerms

/** tanh of one float sample at less than half the C library's cost, within one ulp of the
    rounded value (the library's tanhf is up to two away): an odd Taylor polynomial below
    |x| = 0.5 and 1 - 2 / (e^2|x| + 1) above, evaluated in double around a float exponential.
    Exactly 0 at 0, odd, +-1 for infinite input and NaN for NaN. */
inline float fastTanh (float x) noexcept
{
    const auto a = std::abs (static_cast<double> (x));
    const auto t = a < 0.5 ? FastTanhTerms::taylor (a)
                           : FastTanhTerms::fromExponential (static_cast<double> (std::exp (2.0f * std::abs (x))));
    return std::copysign (static_cast<float> (t), x);
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace FastTanhTerms
{
// Four lanes by nature: the quads of four doubles that the C library's maths is copied in.
using Quarter = Lanes::Floats<4>;

/** The Taylor branch of four lanes, in double through the given build's quads. */
template <class Quad>
[[gnu::always_inline]] inline Quarter taylorOf (Quarter a) noexcept
{
    return Quad::toFloats (taylor (Quad::fromFloats (a)));
}

/** The exponential branch of four lanes, with ExpfBatch in the build of the C library's expf
    that runs (Avx2Quad or Sse2Quad). */
template <class Quad>
[[gnu::always_inline]] inline Quarter fromExponentialOf (Quarter twiceA) noexcept
{
    return Quad::toFloats (fromExponential (Quad::fromFloats (ExpfBatch::exp<Quad> (twiceA))));
}

/** fastTanh of a register's worth of samples (Quad::floatLanes), bit for bit, where the C
    library runs the build the quads copy. Each branch runs only if a lane needs it. */
template <class Quad, typename Batch = Lanes::Floats<Quad::floatLanes>>
[[gnu::always_inline]] inline Batch lanes (Batch x) noexcept
{
    const auto a = Quad::abs (x);
    const auto small = a < 0.5f;
    const auto smallLanes = Quad::topBits (small);
    Batch t {};

    if (smallLanes != (1 << Quad::floatLanes) - 1)
        t = Lanes::byFours<fromExponentialOf<Quad>> (2.0f * a);

    if (smallLanes != 0)
        t = Lanes::select (small, Lanes::byFours<taylorOf<Quad>> (a), t);

    return Quad::withSignOf (t, x);
}

/** fastTanh over the whole batches in x; returns the number of samples done. */
template <class Quad>
[[gnu::always_inline]] inline int batches (float* x, int n) noexcept
{
    using Batch = Lanes::Floats<Quad::floatLanes>;
    int i = 0;
    for (; i + Quad::floatLanes <= n; i += Quad::floatLanes)
        Lanes::store (x + i, lanes<Quad> (Lanes::load<Batch> (x + i)));
    return i;
}
} // namespace FastTanhTerms
#endif

/** x[i] = fastTanh (x[i]) for n samples: in batches where the C library's expf is one of the
    builds ExpfBatch copies, one by one elsewhere. */
inline void fastTanhBlock (float* x, int n) noexcept
{
    for (int i = GALDREN_IN_LIBRARY_QUADS (FastTanhTerms::batches<Quad> (x, n)); i < n; ++i)
        x[i] = fastTanh (x[i]);
}
