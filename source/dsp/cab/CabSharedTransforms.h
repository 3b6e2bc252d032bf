#pragma once

#include <array>
#include <cstddef>
#include <vector>

/** Transforms made by the cab convolvers that share it, each kept with what it was made of, so
    that a convolver about to make the same transform copies it instead. A transform depends on
    its input alone: an input transform on the samples it is made of (the rest of its input is
    zeros), an output transform on the summed spectrum. Both cabs of a chain hear the same
    signal, and the two chains do while both sides of the input are the same; the same cab on
    both sides then sums the same spectra too.

    Kept per transform size: the last input transform and the last four output transforms of
    each. Used on the audio thread by the convolvers' process(); sized by their prepare(), while
    none of them processes. */
class CabSharedTransforms
{
public:
    CabSharedTransforms() = default;
    CabSharedTransforms (const CabSharedTransforms&) = delete;
    CabSharedTransforms& operator= (const CabSharedTransforms&) = delete;

    /** Room for transforms of fftSize points made of up to inputLength samples. */
    void reserve (size_t fftSize, size_t inputLength);

    /** Copies into packed (fftSize + 1 floats) the transform of time's first length floats, when
        it is held. */
    bool copyInputTransform (size_t fftSize, const float* time, size_t length, float* packed) const noexcept;
    void keepInputTransform (size_t fftSize, const float* time, size_t length, const float* packed) noexcept;

    /** The inverse transform of packed (fftSize floats), when it is held: valid until the next
        keepOutputTransform. */
    const float* findOutputTransform (size_t fftSize, const float* packed) const noexcept;
    void keepOutputTransform (size_t fftSize, const float* packed, const float* time) noexcept;

private:
    /** One transform: the first fromLength floats of from gave the first floats of to. */
    struct Entry
    {
        void reserve (size_t fromCapacity, size_t toCapacity);
        /** Whether it holds the transform of source's first length floats. */
        bool holds (const float* source, size_t length) const noexcept;
        void keep (const float* source, size_t length, const float* result, size_t resultLength) noexcept;

        std::vector<float> from, to;
        size_t fromLength = 0;
        bool held = false;
    };

    struct Transforms
    {
        size_t fftSize = 0;
        Entry input;
        std::array<Entry, 4> outputs; // the last output transforms, oldest replaced first
        size_t nextOutput = 0;
    };

    /** The transforms of fftSize points, when room was made for them. */
    Transforms* find (size_t fftSize) noexcept;
    const Transforms* find (size_t fftSize) const noexcept;

    std::array<Transforms, 32> sizes; // by the power of two of the size
};
