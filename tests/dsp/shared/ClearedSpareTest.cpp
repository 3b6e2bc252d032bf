#include "dsp/shared/ClearedSpare.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** A stage that holds a sound until reset. */
struct Stage
{
    void reset() noexcept { sound = 0; }
    int sound = 0;
};
} // namespace

TEST (ClearedSpare, AResetSwapsInTheClearSpareAndLeavesThePlayedStageToClear)
{
    ClearedSpare<Stage> stages;
    stages.active().sound = 7;

    stages.resetActive();
    EXPECT_EQ (stages.active().sound, 0);
    stages.active().sound = 5;

    // The stage that played is not cleared yet: a second reset clears in place.
    stages.resetActive();
    EXPECT_EQ (stages.active().sound, 0);
    stages.active().sound = 3;

    // Once cleared, the next reset swaps to it, and the played one is left with its sound.
    stages.clearSpare();
    auto* before = &stages.active();
    stages.resetActive();
    EXPECT_NE (&stages.active(), before);
    EXPECT_EQ (stages.active().sound, 0);
    EXPECT_EQ (before->sound, 3);

    stages.clearSpare();
    EXPECT_EQ (before->sound, 0);
}

TEST (ClearedSpare, ResetsGiveAClearStageWhileAnotherThreadClears)
{
    ClearedSpare<Stage> stages;
    stages.active().sound = 1;
    stages.resetActive();

    std::atomic<bool> done { false };
    std::thread clearer ([&] {
        while (! done)
            stages.clearSpare();
    });

    for (int i = 0; i < 1000; ++i)
    {
        stages.forBoth ([] (Stage& stage) { stage.reset(); });
        stages.active().sound = 2;
        stages.resetActive();
        ASSERT_EQ (stages.active().sound, 0) << i;
        stages.active().sound = 3;
        stages.resetActive();
        ASSERT_EQ (stages.active().sound, 0) << i;
    }

    done = true;
    clearer.join();
}
