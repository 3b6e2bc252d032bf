// Every shipped cabinet response must sound like a close-miked guitar cabinet. The figures are
// recorded as test properties (see --gtest_output=xml).

#include "processor/FactoryIRs.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace
{
// A 65536-point FFT. The largest file allowed below, 49842 bytes, holds at most about 24900
// samples at 16 or 24 bits. Every response therefore fits and is zero-padded, which gives bins
// about 0.73 Hz apart at 48 kHz.
constexpr int fftOrder = 16;
constexpr int fftSize = 1 << fftOrder;

// Holds the first channel only. An empty samples vector marks a file that could not be decoded.
struct DecodedIR
{
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    int numChannels = 0;
    std::vector<float> samples;
};

DecodedIR decode (const FactoryIR& ir)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (ir.data, (size_t) ir.size, false), true));
    DecodedIR decoded;
    // On failure the result has a rate of 0 and no samples, and the test stops at its ASSERT_FALSE
    // on empty samples.
    if (reader == nullptr)
        return decoded;

    decoded.sampleRate = reader->sampleRate;
    decoded.bitsPerSample = (int) reader->bitsPerSample;
    decoded.numChannels = (int) reader->numChannels;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    // Only channel 0 is copied. Stereo files are caught separately by the check that numChannels
    // is 1.
    decoded.samples.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    return decoded;
}

/** The power spectrum of a response, zero-padded to a fine grid, read as band levels in dB. */
class Spectrum
{
public:
    // performFrequencyOnlyForwardTransform needs a work buffer of 2 x fftSize. Bins 0 to fftSize /
    // 2 cover DC up to Nyquist, which gives fftSize / 2 + 1 power values.
    Spectrum (const std::vector<float>& samples, double rate) : sampleRate (rate), power (fftSize / 2 + 1)
    {
        std::vector<float> work (2 * fftSize, 0.0f);
        std::copy_n (samples.begin(), std::min ((int) samples.size(), fftSize), work.begin());
        juce::dsp::FFT (fftOrder).performFrequencyOnlyForwardTransform (work.data(), true);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] = (double) work[k] * work[k];
    }

    /** Mean power between two frequencies, in dB. */
    double levelDb (double lowHz, double highHz) const
    {
        // Bin k sits at k x rate / fftSize Hz. At 48 kHz, 1-3 kHz maps to bins ceil(1365.3) = 1366
        // through floor(4096.0) = 4096, and the mean is taken over 2731 bins.
        const auto first = (size_t) std::ceil (lowHz * fftSize / sampleRate);
        // The max keeps at least one bin when a band is too narrow to hold a whole bin, so the
        // division below never divides by zero.
        const auto last = std::max (first, (size_t) std::floor (highHz * fftSize / sampleRate));
        double sum = 0.0;
        for (size_t k = first; k <= last; ++k)
            sum += power[k];
        // The 1e-30 floor turns a silent band into -300 dB rather than minus infinity.
        return 10.0 * std::log10 (sum / (double) (last - first + 1) + 1.0e-30);
    }

    /** Level in a band of the given width in octaves centred on hz. */
    double smoothedDb (double hz, double octaves) const
    {
        // For example, a sixth of an octave at 1 kHz spans 1000 x 2^(-1/12), about 943.9 Hz, up to
        // 1000 x 2^(1/12), about 1059.5 Hz.
        return levelDb (hz * std::exp2 (-octaves / 2.0), hz * std::exp2 (octaves / 2.0));
    }

private:
    double sampleRate;
    std::vector<double> power;
};

/** Frequencies spaced evenly on a log scale. */
std::vector<double> logGrid (double lowHz, double highHz, int pointsPerOctave)
{
    std::vector<double> grid;
    // The count is rounded, so the last point can pass highHz slightly. From 60 to 250 Hz at 48
    // per octave, 2.059 octaves gives 99 steps, 100 points, and a last point near 250.6 Hz.
    const int count = (int) std::round (std::log2 (highHz / lowHz) * pointsPerOctave);
    for (int i = 0; i <= count; ++i)
        grid.push_back (lowHz * std::exp2 ((double) i / pointsPerOctave));
    return grid;
}

struct ShapeFigures
{
    double rollOffDb;         // 1-3 kHz level minus the 10 kHz level
    double lowResonanceHz;    // highest sixth-octave level in 60-250 Hz
    double lowResonanceDb;    // its rise over the lowest level between it and 600 Hz
    double lowCutDb;          // the resonance peak minus the 40 Hz level
    double presenceHz;        // highest sixth-octave level in 1.5-5 kHz
    double presenceDb;        // its rise over the 400-1000 Hz level
    int notches;              // dips of at least 3 dB against both sides within half an octave, 300 Hz-7 kHz
    double energyAfter20msDb; // against the whole response
    double lastTenthDb;       // energy of the last tenth against the whole response
};

ShapeFigures measure (const DecodedIR& ir)
{
    const Spectrum spectrum (ir.samples, ir.sampleRate);
    const auto sixth = [&] (double hz) { return spectrum.smoothedDb (hz, 1.0 / 6.0); };
    // Zero-initialises every figure, including the notch counter that is only incremented below.
    ShapeFigures figures {};

    figures.rollOffDb = spectrum.levelDb (1000.0, 3000.0) - sixth (10000.0);

    // Returns the grid frequency with the highest sixth-octave level. On a tie, max_element keeps
    // the lowest frequency.
    const auto loudest = [&] (double lowHz, double highHz) {
        const auto grid = logGrid (lowHz, highHz, 48);
        return *std::max_element (grid.begin(), grid.end(), [&] (double a, double b) { return sixth (a) < sixth (b); });
    };

    figures.lowResonanceHz = loudest (60.0, 250.0);
    // Starts from the peak's own level, so the rise computed below is never negative.
    double lowestAbove = sixth (figures.lowResonanceHz);
    for (double hz : logGrid (figures.lowResonanceHz, 600.0, 48))
        lowestAbove = std::min (lowestAbove, sixth (hz));
    figures.lowResonanceDb = sixth (figures.lowResonanceHz) - lowestAbove;
    figures.lowCutDb = sixth (figures.lowResonanceHz) - sixth (40.0);

    figures.presenceHz = loudest (1500.0, 5000.0);
    figures.presenceDb = sixth (figures.presenceHz) - spectrum.levelDb (400.0, 1000.0);

    // The grid runs half an octave past both ends. Every candidate dip from 300 Hz to 7 kHz then
    // has 24 points, half an octave at 48 per octave, on each side.
    const auto notchGrid = logGrid (300.0 * std::exp2 (-0.5), 7000.0 * std::exp2 (0.5), 48);
    std::vector<double> fine;
    for (double hz : notchGrid)
        fine.push_back (spectrum.smoothedDb (hz, 1.0 / 12.0));
    // Only the points with 24 neighbours on each side are tested, which is exactly the 300 Hz to 7
    // kHz span.
    for (size_t i = 24; i + 24 < fine.size(); ++i)
    {
        // Strictly below the left neighbour but allowed to equal the right one. A flat-bottomed
        // dip is therefore counted once, at its first point.
        if (! (fine[i] < fine[i - 1] && fine[i] <= fine[i + 1]))
            continue;
        // The dip must fall at least 3 dB below the highest point within half an octave on both
        // sides, not only on one.
        const double left = *std::max_element (fine.begin() + (long) i - 24, fine.begin() + (long) i);
        const double right = *std::max_element (fine.begin() + (long) i + 1, fine.begin() + (long) i + 25);
        if (std::min (left, right) - fine[i] >= 3.0)
            ++figures.notches;
    }

    // The tiny starting value keeps the ratio and log below finite when a stretch of samples is
    // silent.
    const auto energy = [&] (size_t from, size_t to) {
        double sum = 1.0e-30;
        for (size_t i = from; i < to; ++i)
            sum += (double) ir.samples[i] * ir.samples[i];
        return sum;
    };
    const auto n = ir.samples.size();
    const double total = energy (0, n);
    // At 48 kHz the tail starts at sample 960, the first one after 20 ms.
    figures.energyAfter20msDb = 10.0 * std::log10 (energy ((size_t) (0.02 * ir.sampleRate), n) / total);
    // The last tenth is taken by sample count. For 24000 samples it covers the final 2400.
    figures.lastTenthDb = 10.0 * std::log10 (energy (n - n / 10, n) / total);
    return figures;
}

class FactoryIRShape : public ::testing::TestWithParam<int>
{
};

TEST_P (FactoryIRShape, SoundsLikeACloseMikedCabinet)
{
    // The suite runs indices 0 to 24 whatever the list holds. This ASSERT turns a short list into
    // a clear failure instead of an out-of-range read.
    ASSERT_LT (GetParam(), getFactoryIRCount());
    const auto& ir = getFactoryIRs()[(size_t) GetParam()];
    // Bounds on the embedded file size in bytes.
    EXPECT_GE (ir.size, 4340);
    EXPECT_LE (ir.size, 49842);

    const auto decoded = decode (ir);
    ASSERT_FALSE (decoded.samples.empty());
    EXPECT_EQ (decoded.numChannels, 1);
    EXPECT_TRUE (decoded.sampleRate == 44100.0 || decoded.sampleRate == 48000.0) << decoded.sampleRate;
    EXPECT_TRUE (decoded.bitsPerSample == 16 || decoded.bitsPerSample == 24) << decoded.bitsPerSample;

    const auto figures = measure (decoded);
    RecordProperty ("rollOffDb", juce::String (figures.rollOffDb, 1).toStdString());
    RecordProperty ("lowResonance", (juce::String (juce::roundToInt (figures.lowResonanceHz)) + " Hz +" + juce::String (figures.lowResonanceDb, 1) + " dB").toStdString());
    RecordProperty ("lowCutDb", juce::String (figures.lowCutDb, 1).toStdString());
    RecordProperty ("presence", (juce::String (juce::roundToInt (figures.presenceHz)) + " Hz +" + juce::String (figures.presenceDb, 1) + " dB").toStdString());
    RecordProperty ("notches", figures.notches);
    RecordProperty ("energyAfter20msDb", juce::String (figures.energyAfter20msDb, 1).toStdString());

    EXPECT_GE (figures.rollOffDb, 20.0);
    EXPECT_GE (figures.lowResonanceHz, 75.0);
    EXPECT_LE (figures.lowResonanceHz, 160.0);
    EXPECT_GE (figures.lowResonanceDb, 3.0);
    EXPECT_GE (figures.lowCutDb, 10.0);
    EXPECT_GE (figures.presenceDb, 2.0) << figures.presenceHz << " Hz";
    EXPECT_GE (figures.notches, 1);
    EXPECT_LE (figures.energyAfter20msDb, -20.0);
    EXPECT_LE (figures.lastTenthDb, -60.0);

    // Finds the largest sample by magnitude, so a negative peak counts the same as a positive one.
    const auto peak = std::max_element (decoded.samples.begin(), decoded.samples.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    // Within 2 ms, which is 96 samples at 48 kHz or 88 at 44.1 kHz.
    EXPECT_LT (peak - decoded.samples.begin(), (long) (0.002 * decoded.sampleRate)) << "a close microphone hears the cone at once";
    // The peak must stay below full scale.
    EXPECT_LT (std::abs (*peak), 1.0f);
}

INSTANTIATE_TEST_SUITE_P (
    Shipped,
    FactoryIRShape,
    ::testing::Range (0, 25),
    [] (const auto& info) {
        const auto& irs = getFactoryIRs();
        // Blanks become underscores because test names cannot contain them. An index past the end
        // of the list is named "Missing" plus the index, so the suite still has a name for it.
        return (info.param < (int) irs.size() ? irs[(size_t) info.param].name.replaceCharacter (' ', '_') : "Missing" + juce::String (info.param)).toStdString();
    });

/** Sixth-octave levels from 80 Hz to 8 kHz with their mean removed: the tone, not the loudness. */
std::vector<double> toneCurve (const FactoryIR& ir)
{
    const auto decoded = decode (ir);
    const Spectrum spectrum (decoded.samples, decoded.sampleRate);
    std::vector<double> curve;
    // From 80 Hz to 8 kHz at 12 points per octave: 6.64 octaves rounds to 80 steps, giving 81
    // levels.
    for (double hz : logGrid (80.0, 8000.0, 12))
        curve.push_back (spectrum.smoothedDb (hz, 1.0 / 6.0));

    // Subtracting the mean removes any overall gain difference, so two responses that differ only
    // in level get identical curves.
    const double mean = std::accumulate (curve.begin(), curve.end(), 0.0) / (double) curve.size();
    for (auto& level : curve)
        level -= mean;
    return curve;
}

TEST (FactoryIRShape, NoTwoAreNearlyTheSame)
{
    const auto& irs = getFactoryIRs();
    std::vector<std::vector<double>> curves;
    for (const auto& ir : irs)
        curves.push_back (toneCurve (ir));

    // The large start value is lowered by any real pair. With fewer than two responses it stays at
    // 1e9 and is recorded as such.
    double closest = 1.0e9;
    for (size_t a = 0; a < curves.size(); ++a)
    {
        for (size_t b = a + 1; b < curves.size(); ++b)
        {
            double sum = 0.0;
            for (size_t i = 0; i < curves[a].size(); ++i)
                sum += std::pow (curves[a][i] - curves[b][i], 2.0);
            // The RMS of the 81 level differences. Any pair closer than 1 dB fails.
            const double rmsDifference = std::sqrt (sum / (double) curves[a].size());
            EXPECT_GE (rmsDifference, 1.0) << irs[a].name << " and " << irs[b].name;
            closest = std::min (closest, rmsDifference);
        }
    }
    RecordProperty ("closestPairRmsDb", juce::String (closest, 2).toStdString());
}
} // namespace
