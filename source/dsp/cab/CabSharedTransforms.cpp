/*
 * Keeps, for each power-of-two transform size, the last input transform, four output transforms
 * and four sums, and remembers recent responses by their samples. reserve sizes every buffer up
 * front so the audio-thread calls only copy. The input calls pair each held transform with
 * stepInputRing, which hands out ring ids; outputs and sums are replaced round robin;
 * useOfResponse maps equal samples and block size to one ResponseUse under a mutex.
 */
#include "dsp/cab/CabSharedTransforms.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <bit>
#include <cstring>

void CabSharedTransforms::Entry::reserve (size_t fromCapacity, size_t toCapacity)
{
    // Grows and never shrinks, so convolvers reserving the same size with different lengths all
    // fit; held is cleared because the contents no longer count.
    from.resize (std::max (from.size(), fromCapacity));
    to.resize (std::max (to.size(), toCapacity));
    held = false;
}

bool CabSharedTransforms::Entry::holds (const float* source, size_t length) const noexcept
{
    // The first float tells most others apart without a call.
    return held && fromLength == length && (length == 0 || std::memcmp (from.data(), source, sizeof (float)) == 0) && std::memcmp (from.data(), source, length * sizeof (float)) == 0;
}

void CabSharedTransforms::Entry::keep (const float* source, size_t length, const float* result, size_t resultLength) noexcept
{
    // A transform too large for the reserved room is not kept, and held stays false so a later
    // holds() fails rather than matching stale contents.
    held = length <= from.size() && resultLength <= to.size();

    if (! held)
        return;

    std::memcpy (from.data(), source, length * sizeof (float));
    std::memcpy (to.data(), result, resultLength * sizeof (float));
    fromLength = length;
}

void CabSharedTransforms::reserve (size_t fftSize, size_t inputLength)
{
    jassert (juce::isPowerOfTwo (fftSize));
    // Indexed by the power of two: 512 has a bit width of 10 and lands in slot 9.
    auto& transforms = sizes[(size_t) std::bit_width (fftSize) - 1];
    transforms.fftSize = fftSize;
    transforms.input.reserve (inputLength, fftSize + 1);

    for (auto& entry : transforms.outputs)
        entry.reserve (fftSize + 1, fftSize);

    for (auto& sum : transforms.sums)
    {
        sum.bins.resize (std::max (sum.bins.size(), fftSize + 1));
        sum.held = false;
    }
}

std::uint64_t CabSharedTransforms::copyInputTransform (size_t fftSize, const float* time, size_t length, float* packed, const RingState* ring) noexcept
{
    auto* transforms = find (fftSize);

    // Null when no reserve was made for this size.
    if (transforms == nullptr || ! transforms->input.holds (time, length))
        return 0;

    std::memcpy (packed, transforms->input.to.data(), (fftSize + 1) * sizeof (float));
    return stepInputRing (*transforms, ring);
}

std::uint64_t CabSharedTransforms::keepInputTransform (size_t fftSize, const float* time, size_t length, const float* packed, const RingState* ring) noexcept
{
    auto* transforms = find (fftSize);

    // With no room for the size, every ring gets a fresh id that no other shares.
    if (transforms == nullptr)
        return ++lastRingId;

    transforms->input.keep (time, length, packed, fftSize + 1);
    // A new input transform makes the steps recorded for the previous one meaningless.
    transforms->stepsTaken = 0;
    return stepInputRing (*transforms, ring);
}

std::uint64_t CabSharedTransforms::stepInputRing (Transforms& transforms, const RingState* ring) noexcept
{
    if (ring == nullptr)
        return ++lastRingId;

    // A ring standing where an earlier taker of this transform stood gets that taker's id, so both
    // hold the same.
    for (size_t i = 0; i < transforms.stepsTaken; ++i)
        if (transforms.inputSteps[i].from == *ring)
            return transforms.inputSteps[i].to;

    const auto id = ++lastRingId;

    // At most four steps are recorded; past that each new state keeps its fresh id unrecorded, and
    // later rings from it get other ids.
    if (transforms.stepsTaken < transforms.inputSteps.size())
        transforms.inputSteps[transforms.stepsTaken++] = { *ring, id };

    return id;
}

const float* CabSharedTransforms::findOutputTransform (size_t fftSize, const float* packed) const noexcept
{
    if (const auto* transforms = find (fftSize))
        for (const auto& entry : transforms->outputs)
            if (entry.holds (packed, fftSize + 1))
                return entry.to.data();

    return nullptr;
}

void CabSharedTransforms::keepOutputTransform (size_t fftSize, const float* packed, const float* time) noexcept
{
    if (auto* transforms = find (fftSize))
    {
        transforms->outputs[transforms->nextOutput].keep (packed, fftSize + 1, time, fftSize);
        // The next slot is the oldest, replaced by the following keep.
        transforms->nextOutput = (transforms->nextOutput + 1) % transforms->outputs.size();
    }
}

std::shared_ptr<CabSharedTransforms::ResponseUse> CabSharedTransforms::useOfResponse (const float* samples, size_t length, size_t blockSize)
{
    constexpr size_t remembered = 8;
    const std::lock_guard<std::mutex> lock (responsesMutex);

    // Both the block size and every sample must match, and the four-iterator std::equal also
    // demands equal lengths.
    for (const auto& response : responses)
        if (response.blockSize == blockSize && std::equal (samples, samples + length, response.samples.begin(), response.samples.end()))
            return response.use;

    // At most eight responses are remembered; the oldest is dropped first.
    if (responses.size() == remembered)
        responses.pop_front();

    responses.push_back ({ std::vector<float> (samples, samples + length), blockSize, std::make_shared<ResponseUse> (++lastResponseId) });
    return responses.back().use;
}
