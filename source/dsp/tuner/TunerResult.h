#pragma once

#include "TunerReading.h"

#include <array>
#include <atomic>
#include <cstdint>

/** The tuner's latest reading, written by the engine thread and read by the editor without a lock.

    Two slots: the writer fills the one that is not published and then publishes its index. Each
    slot carries a sequence counter (odd while it is being written) and holds the reading in
    relaxed atomic words, so a reader never sees a reading mixed from two publishes and never
    races the writer. One writer at a time; any number of readers. */
class TunerResult
{
public:
    void publish (const TunerReading& reading) noexcept;
    TunerReading read() const noexcept;

private:
    static constexpr int numWords = 8;

    struct Slot
    {
        std::atomic<uint32_t> sequence { 0 };
        std::array<std::atomic<uint32_t>, numWords> words {};
    };

    std::atomic<int> publishedIndex { 0 };
    std::array<Slot, 2> slots;
};
