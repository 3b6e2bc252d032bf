/*
 * Checks the text describeAudioWithoutWindow gives for a manager that has no window, in four
 * cases: a playing device, a muted input, no cards offered, and a card whose device was closed.
 * Each case builds a manager with a "Fake" type holding its cards and an empty "Other" type, so
 * the no-device notice names both types.
 */
#include "standalone/FakeAudioDevice.h"

#include "standalone/HeadlessStartNotice.h"

#include <gtest/gtest.h>

using namespace juce::galdren_standalone;

namespace
{
// One notice case: the cards the Fake type offers, whether the device stays open, whether the
// input is muted, and the exact text expected.
struct Case
{
    const char* name;
    std::vector<FakeSoundCard> cards;
    bool open;
    bool muted;
    const char* expected;
};

class HeadlessStartNotice : public ::testing::TestWithParam<Case>
{
};

TEST_P (HeadlessStartNotice, SaysWhatThereIsToPlayThrough)
{
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<FakeAudioIODeviceType> ("Fake", GetParam().cards));
    // The empty second type is why the none-offered text reads "Fake and Other offer none".
    manager.addAudioDeviceType (std::make_unique<FakeAudioIODeviceType> ("Other", std::vector<FakeSoundCard> {}));

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.sampleRate = 48000.0;
    setup.bufferSize = 256;
    // Asks for 48000 Hz and 256 samples, which the expected texts repeat; the fake card accepts
    // any positive buffer size.
    manager.initialise (1, 2, nullptr, true, {}, &setup);
    // Closing after initialise gives the case where a card is offered but no device is open.
    if (! GetParam().open)
        manager.closeAudioDevice();

    EXPECT_EQ (describeAudioWithoutWindow (manager, GetParam().muted), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (
    Devices,
    HeadlessStartNotice,
    ::testing::Values (Case { "Playing", { FakeSoundCard() }, true, false, "GALDREN: playing through Fake Device (Fake) at 48000 Hz, 256 samples." },
                       Case { "Muted", { FakeSoundCard() }, true, true, "GALDREN: the input is MUTED, so Fake Device (Fake) gets silence (48000 Hz, 256 samples). To switch the input to LIVE, start GALDREN once with a display and click MUTED: it stays LIVE from then on, with or without a display." },
                       Case { "NoneOffered", {}, true, true, "GALDREN: no audio device to play through: Fake and Other offer none (no sound card found, no JACK server running). Nothing plays until GALDREN is started again with one: connect a sound card or start a JACK server (for example: jackd -d dummy -r 48000 -p 256)." },
                       Case { "NoneOpened", { FakeSoundCard() }, false, false, "GALDREN: no audio device to play through: none of Fake Device (Fake) could be opened. Nothing plays until GALDREN is started again with one that can." }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
