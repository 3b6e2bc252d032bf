#pragma once

#include "CpuDispatch.h"
#include "Lanes.h"

#include <type_traits>

/** The one place that chooses how many lanes a batch of a dispatched build has: eight in the
    x86-64-v3 build, whose AVX registers hold eight floats, four in the baseline one, whose SSE
    registers hold four (GCC runs eight-lane arithmetic there in two halves, but compares and
    selects eight lanes one at a time). Lanes that stand for parallel parts rather than
    consecutive samples (the tuner's three filters, a reverb's eight lines) are as many as the
    parts, and the kernels that copy the C library's maths work in its quads of four
    (LibraryQuads.h). Audio thread or any; no state. */
namespace Lanes
{
/** A lane count as a value of its own type, so that a generic lambda can pass it on as a
    template argument: [&] (auto width) { run<width> (...); }. */
template <int N>
using Width = std::integral_constant<int, N>;

/** body (Width<8> {}) in the x86-64-v3 builds, body (Width<4> {}) elsewhere, each inlined into
    its caller. */
template <typename Body>
inline decltype (auto) atBuildWidth (Body&& body) noexcept
{
    if (CpuDispatch::runsX86_64_v3Builds())
        return body (Width<8> {});
    return body (Width<4> {});
}

namespace detail
{
template <typename Body>
[[gnu::noinline]] decltype (auto) inFourLanes (Body body) noexcept
{
    return body (Width<4> {});
}
} // namespace detail

/** atBuildWidth with the four-lane form compiled once, for the baseline, and called: for a
    kernel that stands alone (BiquadCascade, BlockTanh), whose four-lane form, inlined into the
    x86-64-v3 builds of large callers as well, slowed those down. The body is copied on the way
    there, so it takes what it needs by value. */
template <typename Body>
inline decltype (auto) atBuildWidthFourOutOfLine (Body body) noexcept
{
    if (CpuDispatch::runsX86_64_v3Builds())
        return body (Width<8> {});
    return detail::inFourLanes (body);
}

/** forEachBatch in the lanes of the build that runs: eight or four, chosen here. */
template <typename Body>
inline void forEachBatchAtBuildWidth (int n, Body&& body) noexcept
{
    atBuildWidth ([&] (auto width) { forEachBatch<width> (n, body); });
}
} // namespace Lanes
