#pragma once

#include <array>
#include <atomic>
#include <thread>

/** A stage with long buffers and a spare of it, so that the audio thread resets the stage
    without clearing them: a reset swaps in the spare, which another thread cleared, and leaves
    the stage it played for that thread to clear. While no clear spare is ready (two resets
    closer than the other thread comes round), the playing stage is reset in place.

    Stage needs reset() (clears it, no allocation). active() and resetActive() on the audio thread;
    clearSpare() on one other thread; forBoth() while no audio runs. */
template <typename Stage>
class ClearedSpare
{
public:
    Stage& active() noexcept { return stages[(size_t) activeIndex]; }
    const Stage& active() const noexcept { return stages[(size_t) activeIndex]; }

    /** Runs fn on both stages (prepare, release); the spare then counts as clear. A clear under
        way on the other thread ends first. */
    template <typename Fn>
    void forBoth (Fn&& fn)
    {
        auto state = spare.load (std::memory_order_acquire);

        while (state == clearing || ! spare.compare_exchange_weak (state, held, std::memory_order_acquire))
        {
            if (state == clearing)
            {
                std::this_thread::yield();
                state = spare.load (std::memory_order_acquire);
            }
        }

        fn (stages[0]);
        fn (stages[1]);
        spare.store (clear, std::memory_order_release);
    }

    /** The active stage as its reset() leaves it. */
    void resetActive() noexcept
    {
        if (spare.load (std::memory_order_acquire) != clear)
        {
            active().reset();
            return;
        }

        activeIndex = 1 - activeIndex;
        spareIndex.store (1 - activeIndex, std::memory_order_relaxed);
        spare.store (toClear, std::memory_order_release);
    }

    /** Clears the spare a reset left, if there is one. */
    void clearSpare() noexcept
    {
        auto expected = toClear;

        if (! spare.compare_exchange_strong (expected, clearing, std::memory_order_acquire))
            return;

        stages[(size_t) spareIndex.load (std::memory_order_relaxed)].reset();
        spare.store (clear, std::memory_order_release);
    }

private:
    enum State
    {
        clear,
        toClear,
        clearing,
        held // forBoth() works on both
    };

    std::array<Stage, 2> stages;
    int activeIndex = 0;
    std::atomic<int> spareIndex { 1 }; // written before spare turns toClear, read after
    std::atomic<State> spare { clear };
};
