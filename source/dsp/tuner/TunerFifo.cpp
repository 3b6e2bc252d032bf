/*
 * Implements a lock-free single-producer, single-consumer ring: push copies samples in at
 * writeIndex and pull copies them out at readIndex. Each side owns one index and only reads the
 * other's. The release store of each index, paired with the acquire load on the other side, makes
 * the copied samples (or freed slots) visible before the new index.
 */
#include "TunerFifo.h"

#include <algorithm>

TunerFifo::TunerFifo (int capacityToUse)
    : capacity (std::max (1, capacityToUse)),
      samples ((size_t) capacity, 0.0f)
{
}

void TunerFifo::push (const float* source, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const auto read = readIndex.load (std::memory_order_acquire);
    const auto write = writeIndex.load (std::memory_order_relaxed);
    // Free slots, counting the slot that must stay empty. Capacity 8 with read 0 and write 0 gives
    // 8, so at most 7 are written; read 5 and write 2 gives 3.
    const auto free = read - write + (write >= read ? capacity : 0);
    const auto count = std::min (free - 1, numSamples);

    // A write that runs past the end wraps: with capacity 8, write 6 and count 4, two samples go
    // to slots 6 and 7 and two go to slots 0 and 1.
    const auto firstPart = std::min (count, capacity - write);
    std::copy (source, source + firstPart, samples.begin() + write);
    std::copy (source + firstPart, source + count, samples.begin());

    writeIndex.store ((write + count) % capacity, std::memory_order_release);

    if (count < numSamples)
    {
        droppedSamples.fetch_add (numSamples - count, std::memory_order_relaxed);
        overflowEvents.fetch_add (1, std::memory_order_relaxed);
    }
}

int TunerFifo::pull (float* destination, int maxSamples) noexcept
{
    const auto read = readIndex.load (std::memory_order_relaxed);
    const auto write = writeIndex.load (std::memory_order_acquire);
    const auto available = write >= read ? write - read : capacity - read + write;
    // A negative maxSamples reads nothing and returns 0.
    const auto count = std::min (available, std::max (0, maxSamples));

    const auto firstPart = std::min (count, capacity - read);
    std::copy (samples.begin() + read, samples.begin() + read + firstPart, destination);
    std::copy (samples.begin(), samples.begin() + (count - firstPart), destination + firstPart);

    readIndex.store ((read + count) % capacity, std::memory_order_release);
    return count;
}

void TunerFifo::resetCounters() noexcept
{
    droppedSamples.store (0, std::memory_order_relaxed);
    overflowEvents.store (0, std::memory_order_relaxed);
}
