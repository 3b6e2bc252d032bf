#include "TunerFeed.h"
#include "dsp/tuner/TunerEngine.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

// The tuner across the notes a guitar plays, from drop tunings to the top of the neck, at every
// sample rate the processor takes: the period search's decimation, and the full-rate settling of
// what it finds, must read plucked strings to a cent wherever their periods fall.
namespace
{
constexpr int window = 2560;
constexpr int hop = 384;

double centsBetween (double hz, double referenceHz)
{
    return 1200.0 * std::log2 (hz / referenceHz);
}

/** A string-like tone: harmonics up to 5 kHz (and below Nyquist) falling as 1 / h, at phases of
    their own. */
std::vector<float> harmonicTone (double sampleRate, double hz, int count)
{
    std::vector<float> x ((size_t) count, 0.0f);
    for (int h = 1; h * hz < std::min (5000.0, 0.45 * sampleRate); ++h)
    {
        const auto phase = 0.7 * h * h;
        for (int i = 0; i < count; ++i)
            x[(size_t) i] += (float) (0.4 / h * std::sin (juce::MathConstants<double>::twoPi * h * hz * i / sampleRate + phase));
    }
    return x;
}

/** The lowest pitch a window can hold two periods of, at most 41 Hz. */
double lowestReadableHz (double sampleRate)
{
    return sampleRate / std::min (std::floor (sampleRate / 41.0), (double) window / 2);
}

std::string rateName (double sampleRate)
{
    return std::to_string ((int) sampleRate) + "Hz";
}

std::string noteName (double hz)
{
    return std::to_string ((int) std::round (hz * 100)) + "cHz";
}

constexpr double rates[] = { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

// drop tunings and the seven- and eight-string low notes, up to the top fret of the high E
// string, and two harmonics above it, within the normal mode's reach of 3 kHz
constexpr double notes[] = { 41.2, 46.25, 49.0, 55.0, 61.74, 73.42, 82.41, 110.0, 146.83, 196.0, 246.94, 329.63, 440.0, 659.26, 987.77, 1318.51, 2093.0, 2637.02 };

struct ToneCase
{
    double sampleRate;
    double hz;
    bool fast;
};

void PrintTo (const ToneCase& c, std::ostream* os)
{
    *os << c.hz << " Hz at " << c.sampleRate << " Hz, " << (c.fast ? "fast" : "normal");
}

std::string toneCaseName (const ::testing::TestParamInfo<ToneCase>& info)
{
    return rateName (info.param.sampleRate) + "_" + noteName (info.param.hz) + (info.param.fast ? "_fast" : "_normal");
}

std::vector<ToneCase> estimatorCases()
{
    std::vector<ToneCase> cases;
    for (const auto rate : rates)
        for (const auto hz : notes)
            if (hz > 1.05 * lowestReadableHz (rate) && hz < 0.3 * rate)
                for (const auto fast : { false, true })
                    if (hz < (fast ? 2200.0 : 3000.0)) // each mode's highest note
                        cases.push_back ({ rate, hz, fast });
    return cases;
}

class YinOnStringTones : public ::testing::TestWithParam<ToneCase>
{
};

TEST_P (YinOnStringTones, ReadsWithinACentWithConfidence)
{
    const auto [rate, hz, fast] = GetParam();
    TunerFifo fifo (16);
    TunerResult result;
    TunerEngine engine (&fifo, &result);
    engine.prepare (rate);

    // low-passed as in the engine's conditioning, the filter settled
    auto tone = harmonicTone (rate, hz, window * 2);
    juce::dsp::IIR::Filter<float> lowPass (juce::dsp::IIR::Coefficients<float>::makeLowPass (rate, (float) std::min (fast ? 2800.0 : 3000.0, 0.45 * rate)));
    for (auto& s : tone)
        s = lowPass.processSample (s);
    std::vector<float> x (tone.end() - window, tone.end());

    if (fast)
        TunerEngine::centreClipGentle (x.data(), window);
    else
        TunerEngine::centreClip (x.data(), window);

    const auto estimate = fast ? engine.estimatePitchYin (x.data(), window, (float) rate, 2200.0f, true, true)
                               : engine.estimatePitchYin (x.data(), window, (float) rate, 3000.0f, false, false);

    // A parabola through three lags misses a short period by about 2000 / period^2 cents (the
    // search's own limit, at the full rate as well): a cent from a period of 50 samples on.
    const auto period = rate / hz;
    const auto tolerance = std::max (1.0, 2500.0 / (period * period));
    ASSERT_GT (estimate.frequencyHz, 0.0f);
    EXPECT_NEAR (centsBetween (estimate.frequencyHz, hz), 0.0, tolerance);
    EXPECT_GT (estimate.confidence, 0.8f);
}

INSTANTIATE_TEST_SUITE_P (TunerEstimator, YinOnStringTones, ::testing::ValuesIn (estimatorCases()), toneCaseName);
} // namespace

namespace
{
/** An engine prepared for a rate and mode, driven a hop at a time. */
struct EngineRun
{
    EngineRun (double rate, bool fast) : sampleRate (rate)
    {
        engine.prepare (rate);
        engine.setFastMode (fast);
    }

    std::vector<TunerReading> feed (const std::vector<float>& signal) { return feedInHops (fifo, engine, result, signal, hop); }

    std::vector<TunerReading> silence (double seconds) { return feed (std::vector<float> ((size_t) (seconds * sampleRate), 0.0f)); }

    double sampleRate;
    TunerFifo fifo { 1 << 18 };
    TunerResult result;
    TunerEngine engine { &fifo, &result };
};

int nearestNote (double hz)
{
    return (int) std::lround (69.0 + 12.0 * std::log2 (hz / 440.0));
}

struct PluckCase
{
    double sampleRate;
    double hz;
    bool fast;
    int hopsBefore; // analyses from the pluck to the first reading, before the search was decimated
};

void PrintTo (const PluckCase& c, std::ostream* os)
{
    *os << c.hz << " Hz at " << c.sampleRate << " Hz, " << (c.fast ? "fast" : "normal");
}

class PluckAfterSilence : public ::testing::TestWithParam<PluckCase>
{
};

TEST_P (PluckAfterSilence, ReadsTheStringNoLaterThanBefore)
{
    const auto [rate, hz, fast, hopsBefore] = GetParam();
    EngineRun run (rate, fast);
    run.silence (0.5);

    // the string's length rounded so that it sounds close to the note
    const auto length = std::lround (rate / hz + 0.5);
    const auto pitch = rate / (length - 0.5);
    const auto readings = run.feed (testsignals::pluckedString (rate, rate / (double) length, (int) (0.4 * rate)));
    const auto first = std::find_if (readings.begin(), readings.end(), [] (const auto& r) { return r.valid; });
    ASSERT_NE (first, readings.end());

    const auto hops = (int) (first - readings.begin());
    EXPECT_LE (hops, hopsBefore);
    for (auto r = first; r != readings.end(); ++r)
    {
        ASSERT_TRUE (r->valid);
        ASSERT_EQ (r->midiNote, nearestNote (pitch));
    }
    const auto period = rate / pitch;
    EXPECT_NEAR (centsBetween (readings.back().frequencyHz, pitch), 0.0, std::max (1.0, 2500.0 / (period * period)));
}

std::vector<PluckCase> pluckCases()
{
    // rate, note, normal mode's hops, fast mode's hops
    const struct
    {
        double sampleRate, hz;
        int normalHops, fastHops;
    } table[] = {
        { 8000.0, 82.41, 3, 3 },
        { 8000.0, 329.63, 2, 2 },
        { 22050.0, 46.25, 8, 4 },
        { 22050.0, 82.41, 13, 3 },
        { 22050.0, 659.26, 7, 3 },
        { 44100.0, 41.2, 18, 10 },
        { 44100.0, 61.74, 16, 8 },
        { 44100.0, 110.0, 15, 7 },
        { 44100.0, 329.63, 15, 7 },
        { 44100.0, 1318.51, 14, 6 },
        { 48000.0, 46.25, 19, 10 },
        { 48000.0, 73.42, 17, 8 },
        { 48000.0, 196.0, 16, 6 },
        { 48000.0, 659.26, 16, 7 },
        { 48000.0, 1318.51, 15, 6 },
        { 96000.0, 82.41, 34, 16 },
        { 96000.0, 246.94, 32, 12 },
        { 96000.0, 1318.51, 31, 13 },
        { 192000.0, 196.0, 65, 25 },
        { 192000.0, 1318.51, 62, 27 },
    };

    std::vector<PluckCase> cases;
    for (const auto& row : table)
    {
        cases.push_back ({ row.sampleRate, row.hz, false, row.normalHops });
        cases.push_back ({ row.sampleRate, row.hz, true, row.fastHops });
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P (TunerEngine, PluckAfterSilence, ::testing::ValuesIn (pluckCases()), [] (const auto& info) {
    return rateName (info.param.sampleRate) + "_" + noteName (info.param.hz) + (info.param.fast ? "_fast" : "_normal");
});
} // namespace

namespace
{
struct RateCase
{
    double sampleRate;
    bool fast;
};

void PrintTo (const RateCase& c, std::ostream* os)
{
    *os << c.sampleRate << " Hz, " << (c.fast ? "fast" : "normal");
}

class NoiseAndSilenceBetweenNotes : public ::testing::TestWithParam<RateCase>
{
};

std::vector<float> noiseAtDb (double sampleRate, double seconds, double rmsDb, unsigned seed)
{
    // uniform noise of amplitude a has an rms of a / sqrt (3)
    return testsignals::noise ((int) (seconds * sampleRate), seed, (float) (std::sqrt (3.0) * std::pow (10.0, rmsDb / 20.0)));
}

TEST_P (NoiseAndSilenceBetweenNotes, NeverNameANoteAndReadTheNextOne)
{
    const auto [rate, fast] = GetParam();
    EngineRun run (rate, fast);
    const auto hopsIn = [rate] (double seconds) { return (size_t) (seconds * rate / hop); };

    const auto a = run.feed (testsignals::pluckedString (rate, rate / std::lround (rate / 196.0 + 0.5), (int) (0.5 * rate)));
    ASSERT_TRUE (a.back().valid);
    ASSERT_EQ (a.back().midiNote, 55);

    // loud noise never shows another note: at most the held one, while stray detections last
    const auto loud = run.feed (noiseAtDb (rate, 0.6, -30.0, 5));
    for (size_t i = 0; i < loud.size(); ++i)
        ASSERT_TRUE (! loud[i].valid || loud[i].midiNote == 55) << "reading " << i;

    // noise too quiet for the level gate, but not silence: no estimate, so no confidence (once
    // the loud noise has left the window and a held reading has faded)
    const auto quiet = run.feed (noiseAtDb (rate, 0.4, -66.0, 6));
    for (size_t i = hopsIn (0.15); i < quiet.size(); ++i)
    {
        ASSERT_FALSE (quiet[i].valid);
        ASSERT_EQ (quiet[i].confidence, 0.0f);
        ASSERT_GT (quiet[i].level, 0.0f);
    }

    // silence: every field but the time is 0
    const auto silent = run.silence (0.5);
    const auto& last = silent.back();
    EXPECT_FALSE (last.valid);
    EXPECT_EQ (last.level, 0.0f);
    EXPECT_EQ (last.confidence, 0.0f);

    const auto b = run.feed (testsignals::pluckedString (rate, rate / std::lround (rate / 293.66 + 0.5), (int) (0.5 * rate)));
    EXPECT_TRUE (b.back().valid);
    EXPECT_EQ (b.back().midiNote, 62);
}

INSTANTIATE_TEST_SUITE_P (TunerEngine, NoiseAndSilenceBetweenNotes,
                          ::testing::Values (RateCase { 44100.0, false }, RateCase { 44100.0, true }, RateCase { 48000.0, false }, RateCase { 48000.0, true }, RateCase { 96000.0, false }, RateCase { 192000.0, true }),
                          [] (const auto& info) { return rateName (info.param.sampleRate) + (info.param.fast ? "_fast" : "_normal"); });
} // namespace
