/*
 * Drives TunerEngine on the test's own thread through feedInHops with 384-sample hops and checks
 * its readings: lock time, fast mode, reference pitch, note hysteresis near the half-semitone,
 * fading hold and reset on silence, and recovery from zero and non-finite input. Each test gets a
 * fresh engine prepared at 44.1 kHz in normal mode. play keeps a running phase, so successive
 * calls continue one sine without a jump, and a pitch change within a test is heard as a change of
 * the same note.
 */
#include "TunerFeed.h"
#include "dsp/tuner/TunerEngine.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int hop = 384;

// Frequency shifted by a number of cents: 110 Hz raised by 55 cents is 110·2^(55/1200), about
// 113.55 Hz.
double centsAbove (double hz, double cents)
{
    return hz * std::pow (2.0, cents / 1200.0);
}

// Zero-based index of the first valid reading at or after from, or -1 when there is none.
int firstValid (const std::vector<TunerReading>& readings, size_t from = 0)
{
    for (size_t i = from; i < readings.size(); ++i)
        if (readings[i].valid)
            return (int) i;
    return -1;
}

/** Drives the engine without its thread: pushes hop-sized blocks and collects one reading per analysis. */
class TunerEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.prepare (sampleRate);
        // Normal mode is set explicitly, so the tests do not depend on the engine's default.
        engine.setFastMode (false);
    }

    std::vector<TunerReading> feed (const std::vector<float>& signal) { return feedInHops (fifo, engine, result, signal, hop); }

    /** A sine that continues in phase from the previous call. */
    std::vector<TunerReading> play (double hz, double seconds, float amplitude = 0.3f)
    {
        // One second gives 44100 samples: 114 full hops and 324 samples left over.
        std::vector<float> signal ((size_t) (seconds * sampleRate));
        for (auto& s : signal)
        {
            s = amplitude * (float) std::sin (phase);
            // The phase is wrapped to [0, 2π) so it keeps its precision over long runs.
            phase = std::fmod (phase + juce::MathConstants<double>::twoPi * hz / sampleRate, juce::MathConstants<double>::twoPi);
        }
        return feed (signal);
    }

    // With hz at 0 the phase stays where it is, so a tone played after silence resumes from the
    // same phase.
    std::vector<TunerReading> silence (double seconds) { return play (0.0, seconds, 0.0f); }

    // 19845 samples is 0.45 s at 44.1 kHz.
    TunerFifo fifo { 19845 };
    TunerResult result;
    // Declared after fifo and result, so both exist when the engine is built with their addresses.
    TunerEngine engine { &fifo, &result };
    double phase = 0.0;
};

TEST_F (TunerEngineTest, TenHundredHertzLocksNoteFortyFiveAfterTheAcquireTime)
{
    const auto readings = play (110.0, 1.0);

    // 0.126 s as the candidate is 15 hops at 44.1 kHz
    ASSERT_EQ (firstValid (readings), 14);
    // Once locked, every later reading stays valid on note 45, A2, 110 Hz when A4 is 440 Hz.
    for (size_t i = 14; i < readings.size(); ++i)
    {
        ASSERT_TRUE (readings[i].valid);
        EXPECT_EQ (readings[i].midiNote, 45);
    }
    EXPECT_NEAR (readings.back().cents, 0.0f, 0.5f);
    EXPECT_NEAR (readings.back().frequencyHz, 110.0f, 0.05f);
    EXPECT_GT (readings.back().level, 0.5f);
    EXPECT_GT (readings.back().confidence, 0.9f);
}

TEST_F (TunerEngineTest, FastModeLocksSooner)
{
    engine.setFastMode (true);
    const auto readings = play (110.0, 0.5);

    const auto first = firstValid (readings);
    // At least two readings are still invalid, so fast mode shortens the wait without removing it.
    ASSERT_GE (first, 2);
    EXPECT_LT (first, 14);
    EXPECT_EQ (readings.back().midiNote, 45);
    EXPECT_NEAR (readings.back().cents, 0.0f, 0.5f);
}

TEST_F (TunerEngineTest, ReferencePitchShiftsTheCents)
{
    engine.setReferencePitch (432.0f);
    const auto readings = play (110.0, 1.0);

    EXPECT_EQ (readings.back().midiNote, 45);
    // 110 Hz against a 432 Hz reference reads 1200·log2(440/432), about 31.8 cents above A2.
    EXPECT_NEAR (readings.back().cents, 1200.0 * std::log2 (440.0 / 432.0), 1.0); // about +32
}

TEST_F (TunerEngineTest, ReferencePitchIsClampedAndIgnoresNonFiniteValues)
{
    engine.setReferencePitch (380.0f);
    // Values out of range clamp to 390–470 Hz, and a NaN leaves the previous value, here 470.
    EXPECT_EQ (engine.getReferencePitch(), 390.0f);
    engine.setReferencePitch (500.0f);
    EXPECT_EQ (engine.getReferencePitch(), 470.0f);
    engine.setReferencePitch (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (engine.getReferencePitch(), 470.0f);
}

TEST_F (TunerEngineTest, PluckedLowEReadsAsE2InBothModes)
{
    for (const auto fast : { false, true })
    {
        // prepare runs again before each mode, so both passes start the same way.
        engine.prepare (sampleRate);
        engine.setFastMode (fast);
        // One second of a plucked 82.4 Hz string, E2, MIDI 40; readings may turn invalid as it
        // decays but never show another note.
        const auto readings = feed (testsignals::pluckedString (sampleRate, 82.4, 44100));

        ASSERT_GE (firstValid (readings), 0) << (fast ? "fast" : "normal");
        for (const auto& r : readings)
            EXPECT_TRUE (! r.valid || r.midiNote == 40) << (fast ? "fast" : "normal");
    }
}

TEST_F (TunerEngineTest, FiftyFiveCentsSharpStaysOnTheHeldNoteThenStepsUp)
{
    // Half a second at 110 Hz first, so note 45 is held when the pitch moves.
    play (110.0, 0.5);
    const auto readings = play (centsAbove (110.0, 55.0), 1.0);

    // the neighbour hysteresis keeps the held note past the half-way point
    auto sharpOnHeldNote = false;
    for (const auto& r : readings)
    {
        ASSERT_TRUE (r.valid);
        // Valid throughout and only on 45 or 46: the reading never drops out during the change.
        ASSERT_TRUE (r.midiNote == 45 || r.midiNote == 46);
        sharpOnHeldNote = sharpOnHeldNote || (r.midiNote == 45 && r.cents > 50.0f);
    }
    EXPECT_TRUE (sharpOnHeldNote);

    // the semitone step restarts the display from about -45 cents
    const auto step = std::find_if (readings.begin(), readings.end(), [] (const auto& r) { return r.midiNote == 46; });
    ASSERT_NE (step, readings.end());
    // 113.55 Hz is 55 cents above A2, which is 100 − 55 = 45 cents below A♯2, note 46.
    EXPECT_NEAR (step->cents, -45.0f, 1.5f);
    EXPECT_EQ (readings.back().midiNote, 46);
    EXPECT_NEAR (readings.back().cents, -45.0f, 1.0f);
}

TEST_F (TunerEngineTest, SixtyCentsSharpBecomesAChangeCandidateAndHoldsTheDisplay)
{
    play (110.0, 0.5);
    const auto readings = play (centsAbove (110.0, 60.0), 1.0);

    // while the change is pending the display is held within 35 cents of the old note
    for (const auto& r : readings)
        EXPECT_TRUE (r.midiNote != 45 || std::abs (r.cents) <= 35.0f) << r.cents;

    EXPECT_EQ (readings.back().midiNote, 46);
    // 60 cents above note 45 reads as −40 cents against note 46.
    EXPECT_NEAR (readings.back().cents, -40.0f, 1.0f);
}

TEST_F (TunerEngineTest, SilenceHoldsTheNoteBrieflyThenClearsEverything)
{
    const auto tone = play (110.0, 0.5);
    // The tone's last confidence, which the held readings must fall below.
    const auto lastConfidence = tone.back().confidence;
    const auto readings = silence (0.6);

    // fading hold: the held note again, with falling confidence, then invalid readings
    const auto end = (size_t) (std::find_if (readings.begin(), readings.end(), [] (const auto& r) { return ! r.valid; }) - readings.begin());
    ASSERT_LT (end, readings.size());
    auto previous = lastConfidence;
    auto held = 0;
    for (size_t i = 0; i < end; ++i)
    {
        EXPECT_EQ (readings[i].midiNote, 45);
        // Counts strict new lows, so held counts steps down in confidence rather than readings.
        if (readings[i].confidence < previous)
        {
            ++held;
            previous = readings[i].confidence;
        }
    }
    EXPECT_GE (held, 5); // 55 ms of hold is six hops
    for (size_t i = end; i < readings.size(); ++i)
    {
        EXPECT_FALSE (readings[i].valid);
        EXPECT_EQ (readings[i].midiNote, 0);
        EXPECT_EQ (readings[i].frequencyHz, 0.0f);
        EXPECT_EQ (readings[i].cents, 0.0f);
    }

    // after 0.25 s below -69 dBFS every field but the time is 0
    const auto& last = readings.back();
    EXPECT_EQ (last.confidence, 0.0f);
    EXPECT_EQ (last.level, 0.0f);
    EXPECT_GT (last.timeSeconds, 0.0);

    // the tracking is reset: a new note is acquired afresh, not reached through the old one
    const auto next = play (146.83, 1.0);
    const auto first = firstValid (next);
    // At least 14 readings again, the same lock time as from a fresh engine.
    ASSERT_GE (first, 14);
    for (size_t i = (size_t) first; i < next.size(); ++i)
        EXPECT_EQ (next[i].midiNote, 50);
}

TEST_F (TunerEngineTest, AllZeroInputNeverShowsANote)
{
    // every lag of an all-zero window fits perfectly; only the level gate keeps it from reading
    for (const auto fast : { false, true })
    {
        engine.setFastMode (fast);
        // Reset between modes so the second pass begins without the first pass's state.
        engine.resetTrackingState();

        const auto readings = silence (1.0);
        ASSERT_FALSE (readings.empty());
        for (const auto& r : readings)
        {
            EXPECT_FALSE (r.valid) << (fast ? "fast" : "normal");
            EXPECT_EQ (r.frequencyHz, 0.0f);
            EXPECT_EQ (r.midiNote, 0);
        }
    }
}

TEST_F (TunerEngineTest, TrackingResetForgetsTheHeldNote)
{
    play (110.0, 0.5);
    engine.resetTrackingState();
    const auto readings = play (110.0, 0.3);

    // Even with the same tone continuing, the first reading after the reset is invalid.
    EXPECT_FALSE (readings.front().valid);
    EXPECT_GE (firstValid (readings), 14);
}

TEST_F (TunerEngineTest, NonFiniteInputDoesNotStopTheTuner)
{
    // One hop of NaN with an infinity inside; the tone after it must still lock on note 45.
    std::vector<float> bad ((size_t) hop, std::numeric_limits<float>::quiet_NaN());
    bad[10] = std::numeric_limits<float>::infinity();
    feed (bad);

    const auto readings = play (110.0, 1.0);
    EXPECT_TRUE (readings.back().valid);
    EXPECT_EQ (readings.back().midiNote, 45);
    EXPECT_NEAR (readings.back().cents, 0.0f, 0.5f);
}

TEST_F (TunerEngineTest, EmptyQueueLeavesThePassIdle)
{
    // With nothing queued a pass does nothing; after 100 samples one pass reports filling and the
    // next is idle again.
    EXPECT_EQ (engine.runPass(), TunerEngine::Pass::idle);

    const std::vector<float> some (100, 0.1f);
    fifo.push (some.data(), 100);
    EXPECT_EQ (engine.runPass(), TunerEngine::Pass::filling);
    EXPECT_EQ (engine.runPass(), TunerEngine::Pass::idle);
}
// Without prepare, runPass stays idle even with samples queued.
TEST (TunerEngine, StaysIdleUntilPrepared)
{
    TunerFifo fifo (64);
    TunerResult result;
    TunerEngine engine (&fifo, &result);

    const std::vector<float> some (32, 0.1f);
    fifo.push (some.data(), 32);
    EXPECT_EQ (engine.runPass(), TunerEngine::Pass::idle);
}
} // namespace
