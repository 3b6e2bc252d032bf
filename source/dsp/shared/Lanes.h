#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/** Consecutive samples handled as one value, a batch of four or eight lanes, and the operations
    on them, each also given for a plain float: a step written once as a template over its sample
    type T (float or a batch) serves a batch loop and its tail alike (forEachBatch).

    The batches are GCC vector extensions: each build of a dispatched function (CpuDispatch.h)
    compiles them for its own instruction set, eight lanes to an AVX register in the x86-64-v3
    build, four to an SSE register in the baseline one (LaneWidth.h chooses). The arithmetic is
    lane-wise IEEE single precision (double for Doubles), so each lane holds exactly what the same
    scalar expression gives. Audio thread or any; no state. */
namespace Lanes
{
template <int Width>
struct Types;

template <>
struct Types<4>
{
    using Floats = float __attribute__ ((vector_size (16)));
    using Ints = std::int32_t __attribute__ ((vector_size (16)));
    using Doubles = double __attribute__ ((vector_size (32)));
    using Longs = std::uint64_t __attribute__ ((vector_size (32)));
};

template <>
struct Types<8>
{
    using Floats = float __attribute__ ((vector_size (32)));
    using Ints = std::int32_t __attribute__ ((vector_size (32)));
    using Doubles = double __attribute__ ((vector_size (64)));
};

template <int Width>
using Floats = typename Types<Width>::Floats;
/** Also what comparing Floats gives: all ones in the lanes where it holds, 0 elsewhere. */
template <int Width>
using Ints = typename Types<Width>::Ints;
template <int Width>
using Doubles = typename Types<Width>::Doubles;
template <int Width>
using Longs = typename Types<Width>::Longs;

/** Whether T is a batch rather than a single float, int or bool. */
template <typename T>
inline constexpr bool isBatch = ! std::is_arithmetic_v<T>;

namespace detail
{
template <typename T>
constexpr int widthOf() noexcept
{
    if constexpr (isBatch<T>)
        return static_cast<int> (sizeof (T) / sizeof (std::declval<T&>()[0]));
    else
        return 1;
}
} // namespace detail

/** The lanes of T: 1 for a float. */
template <typename T>
inline constexpr int widthOf = detail::widthOf<T>();

template <typename T>
inline T load (const float* source) noexcept
{
    T v;
    std::memcpy (&v, source, sizeof (v));
    return v;
}

template <typename T>
inline void store (float* destination, T v) noexcept
{
    std::memcpy (destination, &v, sizeof (v));
}

/** x in every lane. A batch is 0 + x, so -0 comes out as +0 there. */
template <typename T, typename Value>
inline T splat (Value x) noexcept
{
    if constexpr (isBatch<T>)
        return T {} + x;
    else
        return x;
}

/** 0, 1, ... Width - 1. */
template <int Width>
inline Ints<Width> ramp() noexcept
{
    Ints<Width> v;
    for (int k = 0; k < Width; ++k)
        v[k] = k;
    return v;
}

/** The first or second half of a batch of eight, and two halves as one. */
template <typename Batch>
inline auto lowHalf (Batch v) noexcept
{
    return __builtin_shufflevector (v, v, 0, 1, 2, 3);
}

template <typename Batch>
inline auto highHalf (Batch v) noexcept
{
    return __builtin_shufflevector (v, v, 4, 5, 6, 7);
}

template <typename Batch>
inline auto join (Batch low, Batch high) noexcept
{
    return __builtin_shufflevector (low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

/** f, a function of four lanes, on each four lanes of a batch. Always inlined, like the
    kernel steps handed to it, so that it runs in the instruction set of its caller's build. */
template <auto f, typename Batch>
[[gnu::always_inline]] inline Batch byFours (Batch v) noexcept
{
    if constexpr (widthOf<Batch> == 4)
        return f (v);
    else
        return join (f (lowHalf (v)), f (highHalf (v)));
}

/** static_cast<int> per lane: rounds towards zero. */
template <typename Batch>
inline Ints<widthOf<Batch>> truncate (Batch v) noexcept
{
    return __builtin_convertvector (v, Ints<widthOf<Batch>>);
}

/** The lanes converted to float, or to double. */
template <typename Batch>
inline Floats<widthOf<Batch>> toFloats (Batch v) noexcept
{
    return __builtin_convertvector (v, Floats<widthOf<Batch>>);
}

template <typename Batch>
inline Doubles<widthOf<Batch>> toDoubles (Batch v) noexcept
{
    return __builtin_convertvector (v, Doubles<widthOf<Batch>>);
}

/** A float batch's bit patterns, and back. */
template <typename Batch>
inline Ints<widthOf<Batch>> bitsOf (Batch v) noexcept
{
    return reinterpret_cast<Ints<widthOf<Batch>>> (v);
}

template <typename Bits>
inline Floats<widthOf<Bits>> fromBits (Bits bits) noexcept
{
    return reinterpret_cast<Floats<widthOf<Bits>>> (bits);
}

/** mask ? a : b in each lane, for a mask that a comparison gave. */
template <typename Mask, typename T>
inline T select (Mask mask, T a, T b) noexcept
{
    return mask ? a : b;
}

namespace detail
{
/** b where it is below a (lower) or above it, else a, per lane. Four lanes take SSE's minps
    and maxps, which return exactly that (their second operand unless the first wins outright):
    SSE2 has no blend, so a select there is three instructions after the compare. */
template <bool lower, typename T>
inline T bWhereBeyond (T a, T b) noexcept
{
#if defined(__SSE2__)
    if constexpr (std::is_same_v<T, Floats<4>>)
        return lower ? _mm_min_ps (b, a) : _mm_max_ps (b, a);
#endif
    return lower ? select (b < a, b, a) : select (a < b, b, a);
}
} // namespace detail

/** std::min and std::max per lane: b < a ? b : a and a < b ? b : a. */
template <typename T>
inline T min (T a, T b) noexcept
{
    return detail::bWhereBeyond<true> (a, b);
}

template <typename T>
inline T max (T a, T b) noexcept
{
    return detail::bWhereBeyond<false> (a, b);
}

/** x < lo ? lo : std::min (hi, x), per lane. */
template <typename T>
inline T clamp (T x, float lo, float hi) noexcept
{
    return select (x < lo, splat<T> (lo), min (splat<T> (hi), x));
}

/** std::clamp (x, lo, hi) per lane, NaN and signed zeros included: x < lo ? lo : (hi < x ? hi : x). */
template <typename T>
inline T clampedAsStd (T x, float lo, float hi) noexcept
{
    return select (x < lo, splat<T> (lo), select (hi < x, splat<T> (hi), x));
}

/** |x| per lane, the sign bit cleared. */
template <typename T>
inline T abs (T x) noexcept
{
    if constexpr (isBatch<T>)
        return fromBits (bitsOf (x) & 0x7fffffff);
    else
        return std::abs (x);
}

/** std::copysign (magnitude, sign) per lane. */
template <typename T>
inline T withSignOf (T magnitude, T sign) noexcept
{
    if constexpr (isBatch<T>)
        return fromBits ((bitsOf (magnitude) & 0x7fffffff) | (bitsOf (sign) & ~0x7fffffff));
    else
        return std::copysign (magnitude, sign);
}

/** std::isfinite per lane: x - x is 0 exactly for finite x and NaN otherwise. */
template <typename T>
inline auto isFinite (T x) noexcept
{
    if constexpr (isBatch<T>)
        return (x - x) == 0.0f;
    else
        return std::isfinite (x);
}

/** std::isfinite (x) ? clamp (x, lo, hi) : 0, bit for bit (-0 included), for finite lo < 0 < hi
    (a limit of 0 would meet -0 in the scalar form's max or min). A float takes it without
    branches: it sits in the low lane of an SSE register, so the test and the clamp are compares,
    a max, a min and a mask. */
inline float clampedOrZero (float x, float lo, float hi) noexcept
{
#if defined(__SSE2__)
    const auto v = _mm_set_ss (x);
    // maxss and minss return their second operand unless the first wins outright.
    const auto clamped = _mm_min_ss (_mm_max_ss (v, _mm_set_ss (lo)), _mm_set_ss (hi));
    const auto finite = _mm_cmpeq_ss (_mm_sub_ss (v, v), _mm_setzero_ps());
    return _mm_cvtss_f32 (_mm_and_ps (clamped, finite));
#else
    return std::isfinite (x) ? clamp (x, lo, hi) : 0.0f;
#endif
}

template <typename Batch>
inline Batch clampedOrZero (Batch x, float lo, float hi) noexcept
{
#if defined(__SSE2__)
    // Four lanes as the float: a min, a max and a mask (max (min (x, hi), lo) is the clamp when
    // neither limit is 0).
    if constexpr (std::is_same_v<Batch, Floats<4>>)
        return _mm_and_ps (max (splat<Batch> (lo), min (splat<Batch> (hi), x)), reinterpret_cast<__m128> (isFinite (x)));
#endif
    return select (isFinite (x), clamp (x, lo, hi), Batch {});
}

/** Whether any lane, or every lane, of a comparison's mask is set; a bool's own value. */
inline bool anyOf (bool mask) noexcept
{
    return mask;
}

template <typename Mask>
inline bool anyOf (Mask mask) noexcept
{
    if constexpr (widthOf<Mask> == 8)
        return anyOf (lowHalf (mask) | highHalf (mask));
    else
    {
#if defined(__SSE2__)
        return _mm_movemask_ps (reinterpret_cast<__m128> (mask)) != 0;
#else
        return mask[0] != 0 || mask[1] != 0 || mask[2] != 0 || mask[3] != 0;
#endif
    }
}

inline bool allOf (bool mask) noexcept
{
    return mask;
}

template <typename Mask>
inline bool allOf (Mask mask) noexcept
{
    if constexpr (widthOf<Mask> == 8)
        return allOf (lowHalf (mask) & highHalf (mask));
    else
    {
#if defined(__SSE2__)
        return _mm_movemask_ps (reinterpret_cast<__m128> (mask)) == 0xf;
#else
        return mask[0] != 0 && mask[1] != 0 && mask[2] != 0 && mask[3] != 0;
#endif
    }
}

/** Whether every lane is finite. */
template <typename T>
inline bool allFinite (T x) noexcept
{
    return allOf (isFinite (x));
}

/** True when index[k] == index[0] + k in every lane. */
template <typename Batch>
inline bool isRamp (Batch index) noexcept
{
    constexpr auto width = widthOf<Batch>;
    return allOf (index - splat<Batch> (index[0]) == ramp<width>());
}

/** source[index[k]] in lane k; one load where the indices run on one after another. */
template <typename Batch>
inline Floats<widthOf<Batch>> gather (const float* source, Batch index) noexcept
{
    using Result = Floats<widthOf<Batch>>;
    if (isRamp (index))
        return load<Result> (source + index[0]);

    Result v;
    for (int k = 0; k < widthOf<Batch>; ++k)
        v[k] = source[index[k]];
    return v;
}

/** n rounded up to whole batches of Width. */
template <int Width>
constexpr int roundedUpToBatches (int n) noexcept
{
    return (n + Width - 1) / Width * Width;
}

/** body.operator()<Floats<Width>> (i) for i = 0, Width, 2 Width ... while a whole batch
    remains, then body.operator()<float> (i) for each sample left: a lambda written over its
    sample type, [&]<typename T> (int i) { ... load<T>, store, splat<T>, select ... }, serves
    both. Always inlined, so that it runs in the instruction set of its caller's build. The lanes
    are Width, fixed here; LaneWidth.h chooses them at run time (forEachBatchAtBuildWidth). */
template <int Width, typename Body>
[[gnu::always_inline]] inline void forEachBatch (int n, Body&& body) noexcept
{
    int i = 0;
    for (; i + Width <= n; i += Width)
        body.template operator()<Floats<Width>> (i);
    for (; i < n; ++i)
        body.template operator()<float> (i);
}
} // namespace Lanes
