/*
 * Checks that BiquadCascade::process, given an array of Biquad pointers, gives bit for bit what
 * running each filter over the block in turn (with snapToZero after each) gives. Each case builds
 * a series with makeSeries and copies it, so both paths start from equal coefficients and state.
 * Where a case has flat filters, the first one is given ringing state first. The input is noise
 * padded with silence and fed in blocks of uneven lengths.
 */
#include "dsp/shared/BiquadCascade.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr double fs = 48000.0;

struct SeriesCase
{
    const char* name;
    int length;
    /** Every flatEvery-th filter is flat (0 dB), 0 for none. */
    int flatEvery;
};

/** A series of peaks, shelves and passes spread over the spectrum. */
std::vector<Biquad> makeSeries (const SeriesCase& c)
{
    std::vector<Biquad> series ((size_t) c.length);
    for (int k = 0; k < c.length; ++k)
    {
        // Centre frequencies rise geometrically: at k = 8, 60 * 1.6^8 is about 60 * 42.95, roughly
        // 2577 Hz.
        const auto hz = 60.0f * std::pow (1.6f, (float) k);
        // With flatEvery = 3 the flat filters are k = 2, 5, 8 and 11.
        const auto flat = c.flatEvery > 0 && k % c.flatEvery == c.flatEvery - 1;
        const auto gain = flat ? 1.0f : (k % 2 == 0 ? 2.5f : 0.4f);
        // Cases 1 and 3 are passes, which have no gain, so a flat slot there takes a shelf or peak
        // at gain 1 instead.
        switch (k % 4)
        {
            case 0: series[(size_t) k].setCoefficients (BiquadDesign::peak (fs, hz, 0.7f + 0.3f * (float) k, gain)); break;
            case 1: series[(size_t) k].setCoefficients (flat ? BiquadDesign::lowShelf (fs, hz, 0.7f, 1.0f) : BiquadDesign::highPass (fs, hz, 0.707f)); break;
            case 2: series[(size_t) k].setCoefficients (BiquadDesign::highShelf (fs, hz, 0.6f, gain)); break;
            default: series[(size_t) k].setCoefficients (flat ? BiquadDesign::peak (fs, hz, 2.0f, 1.0f) : BiquadDesign::lowPass (fs, hz, 0.9f)); break;
        }
    }
    return series;
}

class BiquadCascadeSeries : public ::testing::TestWithParam<SeriesCase>
{
};
} // namespace

// Noise, then silence long enough for the states to ring out and be flushed, in blocks of
// uneven lengths: the cascade gives the bits of running the filters one after the other.
TEST_P (BiquadCascadeSeries, GivesTheSamplesOfTheFiltersInTurn)
{
    auto cascaded = makeSeries (GetParam());
    auto inTurn = cascaded;

    // A flat filter still ringing from earlier coefficients must run until its state clears.
    if (GetParam().flatEvery > 0)
    {
        // Only the first flat filter, at index flatEvery - 1, is made to ring.
        const auto flat = (size_t) GetParam().flatEvery - 1;
        auto ring = testsignals::impulse (64);
        Biquad ringing;
        ringing.setCoefficients (BiquadDesign::peak (fs, 300.0f, 4.0f, 4.0f));
        ringing.process (ring.data(), 64);
        for (auto* series : {&cascaded, &inTurn})
        {
            // Assigning ringing copies its state along with its coefficients, so the flat
            // coefficients are saved here and set back after.
            const auto flatCoefficients = (*series)[flat].getCoefficients();
            (*series)[flat] = ringing;
            (*series)[flat].setCoefficients (flatCoefficients);
        }
    }

    auto input = testsignals::noise (12000, 7, 0.5f);
    // Padding with silence to 48000 samples gives the tails time to decay so the flush can be
    // checked at the end.
    input.resize (48000, 0.0f);
    auto expected = input, actual = input;
    std::vector<Biquad*> pointers;
    for (auto& f : cascaded)
        pointers.push_back (&f);

    const int lengths[] = {1, 2, 3, 5, 8, 13, 64, 127, 128, 512, 9, 17, 511, 7};
    for (int start = 0, b = 0; start < (int) input.size(); ++b)
    {
        // The last block is cut to what remains.
        const auto n = std::min (lengths[b % std::size (lengths)], (int) input.size() - start);
        for (auto& f : inTurn)
        {
            f.process (expected.data() + start, n);
            f.snapToZero();
        }
        BiquadCascade::process (pointers.data(), (int) pointers.size(), actual.data() + start, n);
        start += n;
    }

    // memcmp compares raw bits, so a +0 against a -0 counts as a difference, where == would not.
    ASSERT_EQ (std::memcmp (expected.data(), actual.data(), expected.size() * sizeof (float)), 0);
    EXPECT_EQ (expected.back(), 0.0f); // rang out and flushed
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P (Series,
                          BiquadCascadeSeries,
                          ::testing::Values (SeriesCase {"one", 1, 0},
                                             SeriesCase {"two", 2, 0},
                                             SeriesCase {"threeWithAFlatOne", 3, 2},
                                             SeriesCase {"eight", 8, 0},
                                             SeriesCase {"nine", 9, 0},
                                             SeriesCase {"twelveWithFlatOnes", 12, 3},
                                             SeriesCase {"seventeen", 17, 0}),
                          [] (const auto& info) { return std::string (info.param.name); });
