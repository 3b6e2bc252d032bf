/*
 * Table-driven GoogleTest checks of the ParameterTexts formatters and parsers. Each table row
 * pairs a function pointer with an input and the result it must give. Two parameterised suites run
 * the value-to-text and text-to-value tables, and each test is named by the function's name and
 * its row index. A few plain tests cover the reverb decay round trip, infinities from the plain
 * parser and the two-state switch text.
 */
#include "processor/ParameterTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace ParameterTexts;

// One row of the value-to-text table. family only feeds the test name, and toText is called with
// value and a maximum length.
struct ValueTextCase
{
    const char* family;
    juce::String (*toText) (float, int);
    float value;
    const char* expected;
};

// Expands to the stringised name followed by the function itself, so a row's name and pointer
// always come from one token.
#define FAMILY(name) #name, name

const ValueTextCase valueTextCases[] = {
    { FAMILY (unitPercentText), 0.25f, "25 %" },
    { FAMILY (unitPercentText), 1.5f, "150 %" },
    { FAMILY (unitPercentText), 0.0f, "0 %" },
    { FAMILY (unitPercentText), 0.125f, "12 %" }, // 12.5 goes to the even neighbour
    { FAMILY (tenScalePercentText), 5.0f, "50 %" },
    { FAMILY (tenScalePercentText), 7.26f, "73 %" },
    { FAMILY (tenScalePercentText), 7.25f, "72 %" },
    { FAMILY (tenScalePercentText), 12.0f, "100 %" },
    { FAMILY (tenScalePercentText), 10.5f, "100 %" },
    { FAMILY (tenScalePercentText), -1.0f, "0 %" },
    { FAMILY (tenScalePercentText), -0.01f, "0 %" },
    { FAMILY (decibelText), -3.26f, "-3.3 dB" },
    { FAMILY (decibelText), 6.0f, "6.0 dB" },
    { FAMILY (decibelText), -0.04f, "-0.0 dB" },
    { FAMILY (decibelText), 0.25f, "0.2 dB" }, // an exact half goes to the even digit
    { FAMILY (inputGainText), -0.04f, "0.0 dB" },
    { FAMILY (inputGainText), 0.049f, "0.0 dB" },
    { FAMILY (inputGainText), -0.05f, "-0.1 dB" },
    { FAMILY (inputGainText), -0.06f, "-0.1 dB" },
    { FAMILY (gateThresholdText), 0.0f, "OFF" },
    { FAMILY (gateThresholdText), -0.05f, "OFF" },
    { FAMILY (gateThresholdText), -0.06f, "-0.1 dB" },
    { FAMILY (gateThresholdText), -60.0f, "-60.0 dB" },
    { FAMILY (wholeMillisecondsText), 250.0f, "250 ms" },
    { FAMILY (wholeMillisecondsText), 22.0f, "22 ms" },
    { FAMILY (wholeMillisecondsText), 12.5f, "12 ms" },
    { FAMILY (millisecondsTwoPlacesText), 3.38f, "3.38 ms" },
    { FAMILY (millisecondsOnePlaceText), 90.0f, "90.0 ms" },
    { FAMILY (secondsTwoPlacesText), 4.5f, "4.50 s" },
    { FAMILY (reverbDecayText), 0.0f, "0.10 s" },
    { FAMILY (reverbDecayText), 0.25f, "1.23 s" },
    { FAMILY (reverbDecayText), 0.5f, "3.00 s" },
    { FAMILY (reverbDecayText), 0.75f, "5.80 s" },
    { FAMILY (reverbDecayText), 1.0f, "10.00 s" },
    { FAMILY (reverbDecayText), 1.2f, "10.00 s" },
    { FAMILY (reverbDecayText), -1.0f, "0.10 s" },
    { FAMILY (hertzTwoPlacesText), 0.15f, "0.15 Hz" },
    { FAMILY (frequencyText), 80.0f, "80 Hz" },
    { FAMILY (frequencyText), 999.9f, "999 Hz" },
    { FAMILY (frequencyText), 999.99f, "999 Hz" },
    { FAMILY (frequencyText), 1000.0f, "1.00 kHz" },
    { FAMILY (frequencyText), 2500.0f, "2.50 kHz" },
    { FAMILY (frequencyText), 19999.0f, "20.00 kHz" },
    { FAMILY (multiplierText), 1.6f, "1.60x" },
    { FAMILY (plainTwoPlacesText), -0.68f, "-0.68" },
    { FAMILY (plainTwoPlacesText), 1.8f, "1.80" },
    { FAMILY (plainThreePlacesText), 0.78f, "0.780" },
};

// Empty fixture; it exists only to bind ValueTextCase as the parameter type.
class ValueText : public testing::TestWithParam<ValueTextCase>
{
};

TEST_P (ValueText, MatchesAndIgnoresTheMaximumLength)
{
    const auto& c = GetParam();
    EXPECT_EQ (c.toText (c.value, 1024), c.expected);
    // A maximum length of 4 is shorter than most expected strings, such as "150 %". Matching the
    // 1024 result shows the formatters never cut their text to fit.
    EXPECT_EQ (c.toText (c.value, 4), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Families,
                          ValueText,
                          testing::ValuesIn (valueTextCases),
                          [] (const testing::TestParamInfo<ValueTextCase>& info) {
                              // The row index keeps names unique, since a family fills several
                              // rows; "unitPercentText_0" is the first row's name.
                              return std::string (info.param.family) + "_" + std::to_string (info.index);
                          });

// One row of the text-to-value table: fromText parses text and must land within 1e-4 of expected.
struct TextValueCase
{
    const char* family;
    float (*fromText) (const juce::String&);
    const char* text;
    float expected;
};

// Parsers read the leading number and ignore trailing units ("12.5 ms" gives 12.5). Unreadable or
// NaN text falls back to 0, except feedbackPercentFromText, which falls back to its lower bound
// 0.01 and clamps to 1.5 ("500" and "inf"). tenScalePercentFromText takes numbers up to 10 as they
// are and divides larger ones by ten ("10.5" gives 1.05), capping at 10. frequencyFromText scales
// by 1000 only for a full "khz" suffix in any case, so "3k" stays 3. reverbDecayFromText inverts
// reverbDecayText and clamps to 0..1.
const TextValueCase textValueCases[] = {
    { FAMILY (plainNumberFromText), "12.5 ms", 12.5f },
    { FAMILY (plainNumberFromText), "  -3", -3.0f },
    { FAMILY (plainNumberFromText), "1e2", 100.0f },
    { FAMILY (plainNumberFromText), "abc", 0.0f },
    { FAMILY (plainNumberFromText), "", 0.0f },
    { FAMILY (plainNumberFromText), "nan", 0.0f },
    { FAMILY (plainNumberFromText), "-NaN dB", 0.0f },
    { FAMILY (unitPercentFromText), "25 %", 0.25f },
    { FAMILY (unitPercentFromText), "25", 0.25f },
    { FAMILY (unitPercentFromText), "0.5", 0.005f },
    { FAMILY (unitPercentFromText), "abc", 0.0f },
    { FAMILY (unitPercentFromText), "nan %", 0.0f },
    { FAMILY (feedbackPercentFromText), "50 %", 0.5f },
    { FAMILY (feedbackPercentFromText), "0", 0.01f },
    { FAMILY (feedbackPercentFromText), "500", 1.5f },
    { FAMILY (feedbackPercentFromText), "abc", 0.01f },
    { FAMILY (feedbackPercentFromText), "", 0.01f },
    { FAMILY (feedbackPercentFromText), "nan", 0.01f },
    { FAMILY (feedbackPercentFromText), "inf", 1.5f },
    { FAMILY (tenScalePercentFromText), "50 %", 5.0f },
    { FAMILY (tenScalePercentFromText), "50", 5.0f },
    { FAMILY (tenScalePercentFromText), "7", 7.0f },
    { FAMILY (tenScalePercentFromText), "10", 10.0f },
    { FAMILY (tenScalePercentFromText), "10.5", 1.05f },
    { FAMILY (tenScalePercentFromText), "11", 1.1f },
    { FAMILY (tenScalePercentFromText), "200", 10.0f },
    { FAMILY (tenScalePercentFromText), "-3", 0.0f },
    { FAMILY (tenScalePercentFromText), "abc", 0.0f },
    { FAMILY (tenScalePercentFromText), "%", 0.0f },
    { FAMILY (tenScalePercentFromText), "nan", 0.0f },
    { FAMILY (tenScalePercentFromText), "inf", 10.0f },
    { FAMILY (gateThresholdFromText), "  off ", 0.0f },
    { FAMILY (gateThresholdFromText), "Off", 0.0f },
    { FAMILY (gateThresholdFromText), "oFF", 0.0f },
    { FAMILY (gateThresholdFromText), "OFF!", 0.0f },
    { FAMILY (gateThresholdFromText), "-40 dB", -40.0f },
    { FAMILY (gateThresholdFromText), "abc", 0.0f },
    { FAMILY (gateThresholdFromText), "nan", 0.0f },
    { FAMILY (frequencyFromText), "2.5 kHz", 2500.0f },
    { FAMILY (frequencyFromText), "2.5KHZ", 2500.0f },
    { FAMILY (frequencyFromText), "  2.5 khz  ", 2500.0f },
    { FAMILY (frequencyFromText), "2.5 kh", 2.5f },
    { FAMILY (frequencyFromText), "500 Hz", 500.0f },
    { FAMILY (frequencyFromText), "3k", 3.0f },
    { FAMILY (frequencyFromText), "kHz", 0.0f },
    { FAMILY (frequencyFromText), "", 0.0f },
    { FAMILY (frequencyFromText), "nan kHz", 0.0f },
    { FAMILY (reverbDecayFromText), "3 s", 0.5f },
    { FAMILY (reverbDecayFromText), "1", 0.2049f },
    { FAMILY (reverbDecayFromText), "0", 0.0f },
    { FAMILY (reverbDecayFromText), "0.05", 0.0f },
    { FAMILY (reverbDecayFromText), "10", 1.0f },
    { FAMILY (reverbDecayFromText), "11", 1.0f },
    { FAMILY (reverbDecayFromText), "25", 1.0f },
    { FAMILY (reverbDecayFromText), "abc", 0.0f },
    { FAMILY (reverbDecayFromText), "nan", 0.0f },
    { FAMILY (reverbDecayFromText), "inf", 1.0f },
    { FAMILY (multiplierFromText), "1.60x", 1.6f },
    { FAMILY (multiplierFromText), "2.5", 2.5f },
    { FAMILY (multiplierFromText), "x2", 0.0f },
    { FAMILY (multiplierFromText), "", 0.0f },
    { FAMILY (multiplierFromText), "nanx", 0.0f },
};

#undef FAMILY

// Empty fixture binding TextValueCase as the parameter type.
class TextValue : public testing::TestWithParam<TextValueCase>
{
};

TEST_P (TextValue, ReadsTheTypedText)
{
    const auto& c = GetParam();
    // The tolerance absorbs float error from divisions such as 0.5 / 100. The quoted text in the
    // message names the failing input.
    EXPECT_NEAR (c.fromText (c.text), c.expected, 1.0e-4f) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P (Families,
                          TextValue,
                          testing::ValuesIn (textValueCases),
                          [] (const testing::TestParamInfo<TextValueCase>& info) {
                              return std::string (info.param.family) + "_" + std::to_string (info.index);
                          });

TEST (ParameterTexts, ReverbDecayTextReadsBackToItsControlValue)
{
    // Walks the control over 0..1 in hundredths, 101 values, both ends included.
    for (int step = 0; step <= 100; ++step)
    {
        const auto control = (float) step / 100.0f;
        // The two-decimal seconds text loses precision. The 0.005 tolerance, half a control step,
        // checks that reading back still finds the step that was shown.
        const auto readBack = reverbDecayFromText (reverbDecayText (control, 1024));
        EXPECT_NEAR (readBack, control, 0.005f) << reverbDecayText (control, 1024);
    }
}

TEST (ParameterTexts, InfinitiesStayInfiniteForTheRangeToClamp)
{
    // Unlike NaN, which reads as 0, infinities pass through with their sign, so the parameter's
    // range clamps them to its ends.
    EXPECT_EQ (plainNumberFromText ("inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ (plainNumberFromText ("-inf"), -std::numeric_limits<float>::infinity());
}

TEST (ParameterTexts, SwitchTextShowsOneTextPerState)
{
    // switchText returns a callable that takes the state and a maximum length. The length 2 below
    // is shorter than "Normal" and is ignored there too.
    const auto text = switchText ("Flip", "Normal");
    EXPECT_EQ (text (true, 1024), "Flip");
    EXPECT_EQ (text (false, 2), "Normal");
}
} // namespace
