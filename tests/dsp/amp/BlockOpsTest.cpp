#include "dsp/amp/BlockOps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

// The block form gives JUCE's gain bit for bit, the -100 dB floor and non-finite values included.
TEST (BlockOps, DecibelsToGainsMatchesTheSampleForm)
{
    std::vector<float> db {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -100.0f, std::nextafter (-100.0f, 0.0f), -99.99f, -83.2f, -0.0f, 0.0f, 6.0f, 60.0f};
    for (auto v = -101.0f; v < 30.0f; v += 0.37f)
        db.push_back (v);

    auto gains = db;
    BlockOps::decibelsToGains (gains.data(), (int) gains.size());

    for (size_t i = 0; i < db.size(); ++i)
    {
        const auto expected = BlockOps::decibelsToGain (db[i]);
        EXPECT_EQ (std::memcmp (&expected, &gains[i], sizeof (float)), 0) << db[i] << ": " << gains[i] << " instead of " << expected;
    }
}
