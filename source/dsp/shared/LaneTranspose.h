#pragma once

#include "dsp/shared/Lanes.h"

namespace Lanes
{
/** Swaps rows and columns of an 8 x 8 square held as eight batches: afterwards rows[i][k] holds
    what rows[k][i] held. Unpacks, in-lane shuffles and half swaps, so an AVX build does it in
    24 register moves. Audio thread or any; no state. */
inline void transpose (Floats<8> (&rows)[8]) noexcept
{
    constexpr int size = 8;

    // Pairs of rows interleaved within each 128-bit half.
    Floats<8> pairs[size];
    for (int r = 0; r < size; r += 2)
    {
        pairs[r] = __builtin_shuffle (rows[r], rows[r + 1], Ints<8> { 0, 8, 1, 9, 4, 12, 5, 13 });
        pairs[r + 1] = __builtin_shuffle (rows[r], rows[r + 1], Ints<8> { 2, 10, 3, 11, 6, 14, 7, 15 });
    }

    // Quads: four rows' elements side by side within each half.
    Floats<8> quads[size];
    for (int r = 0; r < size; r += 4)
        for (int h = 0; h < 2; ++h)
        {
            quads[r + 2 * h] = __builtin_shuffle (pairs[r + h], pairs[r + h + 2], Ints<8> { 0, 1, 8, 9, 4, 5, 12, 13 });
            quads[r + 2 * h + 1] = __builtin_shuffle (pairs[r + h], pairs[r + h + 2], Ints<8> { 2, 3, 10, 11, 6, 7, 14, 15 });
        }

    // Halves: the low halves of rows 0-3 meet those of rows 4-7, and the high ones.
    for (int q = 0; q < 4; ++q)
    {
        rows[q] = __builtin_shuffle (quads[q], quads[q + 4], Ints<8> { 0, 1, 2, 3, 8, 9, 10, 11 });
        rows[q + 4] = __builtin_shuffle (quads[q], quads[q + 4], Ints<8> { 4, 5, 6, 7, 12, 13, 14, 15 });
    }
}

/** The same for a 4 x 4 square: unpacks and moves, as SSE has them. */
inline void transpose (Floats<4> (&rows)[4]) noexcept
{
    const auto t0 = __builtin_shuffle (rows[0], rows[1], Ints<4> { 0, 4, 1, 5 });
    const auto t1 = __builtin_shuffle (rows[0], rows[1], Ints<4> { 2, 6, 3, 7 });
    const auto t2 = __builtin_shuffle (rows[2], rows[3], Ints<4> { 0, 4, 1, 5 });
    const auto t3 = __builtin_shuffle (rows[2], rows[3], Ints<4> { 2, 6, 3, 7 });
    rows[0] = __builtin_shuffle (t0, t2, Ints<4> { 0, 1, 4, 5 });
    rows[1] = __builtin_shuffle (t0, t2, Ints<4> { 2, 3, 6, 7 });
    rows[2] = __builtin_shuffle (t1, t3, Ints<4> { 0, 1, 4, 5 });
    rows[3] = __builtin_shuffle (t1, t3, Ints<4> { 2, 3, 6, 7 });
}
} // namespace Lanes
