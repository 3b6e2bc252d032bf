#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

/** Transforms made by the cab convolvers that share it, each kept with what it was made of, so
    that a convolver about to make the same transform copies it instead. A transform depends on
    its input alone: an input transform on the samples it is made of (the rest of its input is
    zeros), an output transform on the summed spectrum. Both cabs of a chain hear the same
    signal, and the two chains do while both sides of the input are the same; the same cab on
    both sides then sums the same spectra too, and sums of products are kept alike: known by the
    response's id and the id of what the ring of inputs they take holds (PartitionSpectra).
    A ring's id stands for the input transforms it took since it was cleared, each taken where
    it advanced or not: rings that took the same ones in the same way hold the same, and have
    the same id as long as each transform copied comes after the same id as where it was made.

    Kept per transform size: the last input transform, the last four output transforms and the
    last four sums of each. Used on the audio thread by the convolvers' process(); sized by their
    prepare(), while none of them processes; responses are told apart by their load(). */
class CabSharedTransforms
{
public:
    CabSharedTransforms() = default;
    CabSharedTransforms (const CabSharedTransforms&) = delete;
    CabSharedTransforms& operator= (const CabSharedTransforms&) = delete;

    /** Room for transforms of fftSize points made of up to inputLength samples. */
    void reserve (size_t fftSize, size_t inputLength);

    /** Where a ring of inputs stands before it takes a new one: what it holds, and whether it
        advanced since its newest. */
    struct RingState
    {
        std::uint64_t id = 0;
        bool advanced = false;

        bool operator== (const RingState&) const noexcept = default;
    };

    /** Copies into packed (fftSize + 1 floats) the transform of time's first length floats, when
        it is held, and returns the id of a ring that stood at ring and took it; else 0. A ring
        that no other follows (null) gets a new id, which no other ring gets. */
    std::uint64_t copyInputTransform (size_t fftSize, const float* time, size_t length, float* packed, const RingState* ring) noexcept;
    /** Keeps the transform made and returns the id of the ring that stood at ring and took it. */
    std::uint64_t keepInputTransform (size_t fftSize, const float* time, size_t length, const float* packed, const RingState* ring) noexcept;

    /** The inverse transform of packed (fftSize floats), when it is held: valid until the next
        keepOutputTransform. */
    const float* findOutputTransform (size_t fftSize, const float* packed) const noexcept;
    void keepOutputTransform (size_t fftSize, const float* packed, const float* time) noexcept;

    /** A response as the convolvers that hold it know it: its id, and which of them summed
        through it last, so that one summing alone can tell it is alone. */
    class ResponseUse
    {
    public:
        explicit ResponseUse (std::uint64_t responseId) noexcept : id (responseId) {}

        /** Whether another than user summed through it since user last did. Audio thread. */
        bool othersUsedSince (const void* user) noexcept
        {
            const auto others = lastUser != user;
            lastUser = user;
            return others;
        }

        const std::uint64_t id;

    private:
        const void* lastUser = nullptr; // only compared: it may be gone
    };

    /** The use of a response of length samples, cut for blocks of blockSize: the same as for the
        same samples and block size while those are remembered (the last few), else a new one
        with a new id. Locks and allocates: not on the audio thread. */
    std::shared_ptr<ResponseUse> useOfResponse (const float* samples, size_t length, size_t blockSize);

    /** A sum of products of partitions first ..< last of a response and the inputs of a ring
        that stands at inputs (PartitionSpectra::sumProducts), over bins binBegin ..< binEnd. */
    struct SumKey
    {
        std::uint64_t response = 0;
        RingState inputs;
        size_t first = 0, last = 0, binBegin = 0, binEnd = 0;

        bool operator== (const SumKey&) const noexcept = default;
    };

    /** The key's sum when held: a packed spectrum of fftSize points whose bins of the key hold
        it, valid until the next keepSum of fftSize. */
    const float* findSum (size_t fftSize, const SumKey& key) const noexcept
    {
        if (const auto* transforms = find (fftSize))
            for (const auto& sum : transforms->sums)
                if (sum.held && sum.key == key)
                    return sum.bins.data();

        return nullptr;
    }

    /** Keeps the key for a sum whose bins are written, before the next findSum, to the packed
        spectrum returned; null when none is kept. */
    float* keepSum (size_t fftSize, const SumKey& key) noexcept
    {
        auto* transforms = find (fftSize);

        if (transforms == nullptr)
            return nullptr;

        auto& sum = transforms->sums[transforms->nextSum];
        transforms->nextSum = (transforms->nextSum + 1) % transforms->sums.size();
        sum.key = key;
        sum.held = true;
        return sum.bins.data();
    }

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

    struct Sum
    {
        SumKey key;
        std::vector<float> bins;
        bool held = false;
    };

    /** A ring that took the held input transform: where it stood, and the id it then had. */
    struct Step
    {
        RingState from;
        std::uint64_t to = 0;
    };

    struct Transforms
    {
        size_t fftSize = 0;
        Entry input;
        std::array<Step, 4> inputSteps; // the maker's first, then the copiers' that came after others
        size_t stepsTaken = 0;
        std::array<Entry, 4> outputs; // the last output transforms, oldest replaced first
        size_t nextOutput = 0;
        std::array<Sum, 4> sums; // the last sums, oldest replaced first
        size_t nextSum = 0;
    };

    /** A response as useOfResponse remembers it. */
    struct Response
    {
        std::vector<float> samples;
        size_t blockSize = 0;
        std::shared_ptr<ResponseUse> use;
    };

    /** The id of a ring that stood at ring and took transforms' held input transform. */
    std::uint64_t stepInputRing (Transforms& transforms, const RingState* ring) noexcept;

    /** The transforms of fftSize points, when room was made for them. */
    Transforms* find (size_t fftSize) noexcept
    {
        auto& transforms = sizes[(size_t) std::bit_width (fftSize) - 1];
        return transforms.fftSize == fftSize ? &transforms : nullptr;
    }

    const Transforms* find (size_t fftSize) const noexcept { return const_cast<CabSharedTransforms*> (this)->find (fftSize); }

    std::array<Transforms, 32> sizes; // by the power of two of the size
    std::uint64_t lastRingId = 0;

    std::mutex responsesMutex;
    std::deque<Response> responses; // the latest last
    std::uint64_t lastResponseId = 0;
};
