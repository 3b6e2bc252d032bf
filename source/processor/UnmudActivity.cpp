/*
 * Turns UNMUD gain readings into a cut in dB and smooths that cut into an activity the editor
 * reads without locks.
 */
#include "UnmudActivity.h"

#include <algorithm>
#include <cmath>

float UnmudActivity::cutFromReading (float lastBlockGainDb) noexcept
{
    if (! std::isfinite (lastBlockGainDb) || lastBlockGainDb == -1000.0f || lastBlockGainDb >= -0.001f)
        return 0.0f;

    return -lastBlockGainDb;
}

void UnmudActivity::update (float cutDb, int numSamples, double sampleRate) noexcept
{
    // A 3.25 dB cut gives 0.55 + 0.45 × 2.75 / 5.5 = 0.775; a 12 dB cut gives about 1.49, which
    // store clamps only in the shown value.
    const auto target = cutDb <= 0.5f ? 0.0f : 0.55f + 0.45f * (std::min (cutDb, 12.0f) - 0.5f) / 5.5f;
    const auto blockSeconds = sampleRate > 1.0 ? (float) (numSamples / sampleRate) : 0.0f;
    const auto current = state();
    // A falling 512-sample block at 48 kHz keeps a = exp (-0.0107 / 0.09) ≈ 0.89 of the old state.
    const auto timeConstant = target > current ? 0.008f : 0.09f;
    if (coefficientInputs.changed ({ blockSeconds, timeConstant }))
        coefficient = std::exp (-blockSeconds / timeConstant);
    const auto a = coefficient;
    store (target * (1.0f - a) + current * a);
}

void UnmudActivity::decay (float factor) noexcept
{
    store (state() * factor);
}

void UnmudActivity::clear() noexcept
{
    store (0.0f);
}

void UnmudActivity::store (float newState) noexcept
{
    smoothed.store (newState, std::memory_order_relaxed);
    shown.store (std::clamp (newState, 0.0f, 1.0f), std::memory_order_relaxed);
}
