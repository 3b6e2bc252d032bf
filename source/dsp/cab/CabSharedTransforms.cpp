#include "dsp/cab/CabSharedTransforms.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

void CabSharedTransforms::Entry::reserve (size_t fromCapacity, size_t toCapacity)
{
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
    auto& transforms = sizes[(size_t) juce::findHighestSetBit ((juce::uint32) fftSize)];
    transforms.fftSize = fftSize;
    transforms.input.reserve (inputLength, fftSize + 1);

    for (auto& entry : transforms.outputs)
        entry.reserve (fftSize + 1, fftSize);
}

bool CabSharedTransforms::copyInputTransform (size_t fftSize, const float* time, size_t length, float* packed) const noexcept
{
    const auto* transforms = find (fftSize);

    if (transforms == nullptr || ! transforms->input.holds (time, length))
        return false;

    std::memcpy (packed, transforms->input.to.data(), (fftSize + 1) * sizeof (float));
    return true;
}

void CabSharedTransforms::keepInputTransform (size_t fftSize, const float* time, size_t length, const float* packed) noexcept
{
    if (auto* transforms = find (fftSize))
        transforms->input.keep (time, length, packed, fftSize + 1);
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
        transforms->nextOutput = (transforms->nextOutput + 1) % transforms->outputs.size();
    }
}

CabSharedTransforms::Transforms* CabSharedTransforms::find (size_t fftSize) noexcept
{
    auto& transforms = sizes[(size_t) juce::findHighestSetBit ((juce::uint32) fftSize)];
    return transforms.fftSize == fftSize ? &transforms : nullptr;
}

const CabSharedTransforms::Transforms* CabSharedTransforms::find (size_t fftSize) const noexcept
{
    return const_cast<CabSharedTransforms*> (this)->find (fftSize);
}
