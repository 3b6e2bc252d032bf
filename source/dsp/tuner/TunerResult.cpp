/*
 * Double-buffered sequence lock. publish fills the slot that is not currently published, then
 * points publishedIndex at it. read copies whichever slot is published and keeps the copy only if
 * that slot's sequence was even and unchanged across the copy. Each reading is packed into eight
 * 32-bit words: the flag, five 32-bit fields as raw bits, and the double split into low and high
 * halves.
 */
#include "TunerResult.h"

#include <cstring>

namespace
{
/** The bits of value as a To of the same size. */
template <typename To, typename From>
To bitCast (From value) noexcept
{
    // The copy is valid only when both types have the same size, so an int or float field maps
    // one-to-one onto a uint32_t word.
    static_assert (sizeof (To) == sizeof (From));
    To to;
    std::memcpy (&to, &value, sizeof (to));
    return to;
}
} // namespace

void TunerResult::publish (const TunerReading& reading) noexcept
{
    const auto timeBits = bitCast<uint64_t> (reading.timeSeconds);

    // The order of these words is the layout that read decodes. Word 6 holds the low 32 bits of
    // the time and word 7 the high 32 bits.
    const std::array<uint32_t, numWords> encoded { reading.valid ? 1u : 0u,
                                                   bitCast<uint32_t> (reading.frequencyHz),
                                                   bitCast<uint32_t> (reading.midiNote),
                                                   bitCast<uint32_t> (reading.cents),
                                                   bitCast<uint32_t> (reading.confidence),
                                                   bitCast<uint32_t> (reading.level),
                                                   (uint32_t) timeBits,
                                                   (uint32_t) (timeBits >> 32) };

    const auto target = publishedIndex.load (std::memory_order_relaxed) ^ 1;
    auto& slot = slots[(size_t) target];
    const auto sequence = slot.sequence.load (std::memory_order_relaxed);

    // The odd value marks the slot as being written. For example, a sequence of 4 becomes 5 here
    // and 6 at the end. The release fence keeps the word stores after it from being seen before
    // the odd count.
    slot.sequence.store (sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    for (size_t i = 0; i < encoded.size(); ++i)
        slot.words[i].store (encoded[i], std::memory_order_relaxed);

    // Only after the slot's sequence is even again does publishedIndex name it, so a reader that
    // follows the index to a fresh slot finds a finished copy.
    slot.sequence.store (sequence + 2, std::memory_order_release);
    publishedIndex.store (target, std::memory_order_release);
}

TunerReading TunerResult::read() const noexcept
{
    std::array<uint32_t, numWords> words;

    for (;;)
    {
        // The writer only rewrites the slot that is not published, so a failed copy means two
        // publishes overtook this one; the index then names a finished slot again.
        const auto& slot = slots[(size_t) publishedIndex.load (std::memory_order_acquire)];
        const auto before = slot.sequence.load (std::memory_order_acquire);

        // The slot is being written, so the reader retries.
        if ((before & 1u) != 0)
            continue;

        for (size_t i = 0; i < words.size(); ++i)
            words[i] = slot.words[i].load (std::memory_order_relaxed);

        // The fence orders the relaxed word loads before the second sequence load. If the sequence
        // still equals before, no write touched the words during the copy.
        std::atomic_thread_fence (std::memory_order_acquire);

        if (slot.sequence.load (std::memory_order_relaxed) == before)
            break;
    }

    TunerReading reading;
    reading.valid = words[0] != 0;
    reading.frequencyHz = bitCast<float> (words[1]);
    reading.midiNote = bitCast<int32_t> (words[2]);
    reading.cents = bitCast<float> (words[3]);
    reading.confidence = bitCast<float> (words[4]);
    reading.level = bitCast<float> (words[5]);

    // This rebuilds the 64-bit pattern from the two halves stored by publish.
    const auto timeBits = (uint64_t) words[6] | ((uint64_t) words[7] << 32);
    reading.timeSeconds = bitCast<double> (timeBits);
    return reading;
}
