/*
 * Tests a reading published by one thread and read by another. A reader must get back exactly the
 * last reading published. While a writer thread publishes 200000 readings in a row, no read may
 * mix fields from two different readings. Every field is derived from one number, so a mixed read
 * is detected by rebuilding the expected reading from its midiNote.
 */
#include "dsp/tuner/TunerResult.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** A reading whose every field is derived from n, so a mixed copy is detectable. */
TunerReading readingFor (int n)
{
    TunerReading r;
    // For n = 7 this gives a valid reading of 3.5 Hz, -7 cents, confidence 0.007, level 0.07 and
    // time 0.007 s.
    r.valid = (n % 2) != 0;
    r.frequencyHz = (float) n * 0.5f;
    r.midiNote = n;
    r.cents = (float) -n;
    r.confidence = (float) (n % 1000) / 1000.0f;
    r.level = (float) (n % 100) / 100.0f;
    r.timeSeconds = n * 1.0e-3;
    return r;
}

bool isConsistent (const TunerReading& r)
{
    const auto expected = readingFor (r.midiNote);
    return r.valid == expected.valid && r.frequencyHz == expected.frequencyHz && r.cents == expected.cents
           && r.confidence == expected.confidence && r.level == expected.level && r.timeSeconds == expected.timeSeconds;
}

TEST (TunerResult, ReadsBackWhatWasPublished)
{
    TunerResult result;
    EXPECT_TRUE (isConsistent (result.read())); // all zero

    // 123456 exercises the modulo fields: confidence 0.456 and level 0.56.
    for (const auto n : { 7, 8, 123456 })
    {
        result.publish (readingFor (n));
        const auto r = result.read();
        EXPECT_EQ (r.midiNote, n);
        EXPECT_TRUE (isConsistent (r));
    }
}

TEST (TunerResult, ReaderNeverSeesAMixedReadingWhileTheWriterRuns)
{
    TunerResult result;
    std::atomic<bool> done { false };

    std::thread writer ([&] {
        for (int n = 1; n <= 200000; ++n)
            result.publish (readingFor (n));
        done = true;
    });

    auto reads = 0, mixed = 0;
    // Reads go on until the writer has finished and at least 1000 reads are made, so the check
    // still runs if the writer finishes first.
    while (! done.load() || reads < 1000)
    {
        mixed += isConsistent (result.read()) ? 0 : 1;
        ++reads;
    }
    writer.join();

    EXPECT_EQ (mixed, 0);
    // After join, the reading is the writer's last one.
    EXPECT_EQ (result.read().midiNote, 200000);
}
} // namespace
