#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

/** Single-producer, single-consumer ring of float samples feeding the tuner.

    The audio thread pushes (never blocks or allocates; samples that do not fit are dropped and
    counted), the tuner engine's thread pulls. One slot always stays empty, so at most
    capacity - 1 samples are stored. */
class TunerFifo
{
public:
    explicit TunerFifo (int capacity);

    /** Producer side (audio thread). */
    void push (const float* source, int numSamples) noexcept;

    /** Consumer side (engine thread): copies up to maxSamples into destination, returns the count. */
    int pull (float* destination, int maxSamples) noexcept;

    void resetCounters() noexcept;

    int getCapacity() const noexcept { return capacity; }
    int64_t getDroppedSamples() const noexcept { return droppedSamples.load (std::memory_order_relaxed); }
    int64_t getOverflowEvents() const noexcept { return overflowEvents.load (std::memory_order_relaxed); }

private:
    const int capacity;
    std::atomic<int> readIndex { 0 };
    std::atomic<int> writeIndex { 0 };
    std::vector<float> samples;
    std::atomic<int64_t> droppedSamples { 0 };
    std::atomic<int64_t> overflowEvents { 0 };
};
