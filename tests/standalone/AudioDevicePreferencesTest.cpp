/*
 * Tests the standalone's rules for reopening audio devices, run on fake device types. DeviceRig
 * opens a device manager from a set-up as the program does at start, and restore then applies
 * restoreAudioDeviceSetup to what opened. The tests cover how it moves buffer sizes, trims outputs
 * and inputs using a remembered input name, picks a driver type and replaces an unplugged device.
 * They also test the fallback that opens another type's device, the key the last input is stored
 * under, and the filtering of standard buffer sizes.
 */
#include "standalone/FakeAudioDevice.h"

#include "standalone/AudioDevicePreferences.h"
#include "standalone/StandaloneSettingsKeys.h"

#include <gtest/gtest.h>

using namespace juce::galdren_standalone;

namespace
{
// Builds a channel bit mask from indices; for example { 0, 1 } sets bits 0 and 1, which toString
// (2) shows as "11".
juce::BigInteger channels (std::initializer_list<int> indices)
{
    juce::BigInteger bits;
    for (auto index : indices)
        bits.setBit (index);
    return bits;
}

// Names start at 1 while channel bits start at 0, so "In 4" is input bit 3.
juce::StringArray names (const char* prefix, int count)
{
    juce::StringArray result;
    for (int i = 1; i <= count; ++i)
        result.add (prefix + juce::String (i));
    return result;
}

/** A device manager over fake device types, opened from a set-up as the program does at start. */
struct DeviceRig
{
    // Each extra type gets its own copy of the card under another name. The manager is asked for 1
    // input and 2 outputs, with the set-up as its preferred one and a default device allowed if
    // that fails.
    explicit DeviceRig (const FakeSoundCard& card,
                        juce::AudioDeviceManager::AudioDeviceSetup setup = defaultSetup(),
                        juce::StringArray extraTypes = {})
    {
        manager.addAudioDeviceType (std::make_unique<FakeAudioIODeviceType> ("Fake", std::vector<FakeSoundCard> { card }));
        for (const auto& type : extraTypes)
            manager.addAudioDeviceType (std::make_unique<FakeAudioIODeviceType> (type, std::vector<FakeSoundCard> { card }));

        manager.initialise (1, 2, nullptr, true, {}, &setup);
    }

    // A 128-sample buffer with only input 0 on, and useDefaultInputChannels off so that exact mask
    // is used.
    static juce::AudioDeviceManager::AudioDeviceSetup defaultSetup()
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.bufferSize = 128;
        setup.inputChannels = channels ({ 0 });
        setup.useDefaultInputChannels = false;
        return setup;
    }

    juce::String restore() { return restoreAudioDeviceSetup (manager, &settings, 2); }
    // Dereferences the current device without a check, so it needs a device to have opened.
    juce::AudioIODevice& device() { return *manager.getCurrentAudioDevice(); }

    juce::PropertySet settings;
    juce::AudioDeviceManager manager;
};

// available lists the sizes the card offers, running is the size it opens with, and expected is
// the size after restore.
struct BufferCase
{
    const char* name;
    juce::Array<int> available;
    int running;
    int expected;
};

class BufferSizeRule : public ::testing::TestWithParam<BufferCase>
{
};

TEST_P (BufferSizeRule, PicksAStandardSizeTheDeviceOffers)
{
    const auto& c = GetParam();
    FakeSoundCard card;
    card.bufferSizes = c.available;
    card.defaultBufferSize = c.running;
    auto setup = DeviceRig::defaultSetup();
    setup.bufferSize = c.running;

    DeviceRig rig (card, setup);
    // This confirms the fake really runs the odd size before the rule is judged.
    ASSERT_EQ (rig.device().getCurrentBufferSizeSamples(), c.running);

    EXPECT_EQ (rig.restore(), "");
    EXPECT_EQ (rig.device().getCurrentBufferSizeSamples(), c.expected);
}

// 100 is not a standard size and 128 is offered, so it moves to 128. With only 48 and 96 offered
// there is no standard size to pick, so 100 stays. 256 is already standard and offered, so it
// stays.
INSTANTIATE_TEST_SUITE_P (Sizes,
                          BufferSizeRule,
                          ::testing::Values (BufferCase { "OddSizeMovesTo128", { 64, 128, 256 }, 100, 128 },
                                             BufferCase { "NoStandardSizeKeepsTheRunningOne", { 48, 96 }, 100, 100 },
                                             BufferCase { "AvailableRunningSizeStays", { 64, 128, 256 }, 256, 256 }),
                          [] (const auto& info) { return std::string (info.param.name); });

struct ChannelCase
{
    const char* name;
    int numOutputs;
    juce::BigInteger enabledOutputs;
    int numInputs;
    juce::BigInteger enabledInputs;
    const char* rememberedInput; // empty: nothing remembered
    juce::BigInteger expectedOutputs;
    juce::BigInteger expectedInputs;
};

class ChannelRule : public ::testing::TestWithParam<ChannelCase>
{
};

TEST_P (ChannelRule, KeepsAtMostTwoOutputsAndExactlyOneInput)
{
    const auto& c = GetParam();
    FakeSoundCard card;
    card.outputChannels = names ("Out ", c.numOutputs);
    card.inputChannels = names ("In ", c.numInputs);
    auto setup = DeviceRig::defaultSetup();
    setup.outputChannels = c.enabledOutputs;
    setup.useDefaultOutputChannels = false;
    setup.inputChannels = c.enabledInputs;

    DeviceRig rig (card, setup);
    // Only the first character is checked: an empty string means no input name is stored.
    if (*c.rememberedInput != 0)
        storeLastInputChannelName (rig.manager, &rig.settings, c.rememberedInput);

    EXPECT_EQ (rig.restore(), "");
    EXPECT_EQ (rig.device().getActiveOutputChannels(), c.expectedOutputs);
    EXPECT_EQ (rig.device().getActiveInputChannels(), c.expectedInputs);

    const auto setupAfter = rig.manager.getAudioDeviceSetup();
    // After restore both flags are off, so the device keeps the exact masks chosen rather than
    // defaults.
    EXPECT_FALSE (setupAfter.useDefaultOutputChannels);
    EXPECT_FALSE (setupAfter.useDefaultInputChannels);

    if (c.numInputs > 0)
    {
        // The remembered name must now be that of the single kept input; getHighestBit gives its
        // index, for example bit 3 gives "In 4".
        EXPECT_EQ (loadLastInputChannelName (rig.manager, &rig.settings), card.inputChannels[c.expectedInputs.getHighestBit()]);
    }
}

// With two inputs on, a remembered name that exists wins ("In 4" gives bit 3). No memory, or a
// name the card lacks ("In 9" on four inputs), gives input 0. A single enabled input stays even
// when another name is remembered.
INSTANTIATE_TEST_SUITE_P (
    Channels,
    ChannelRule,
    ::testing::Values (ChannelCase { "FourOutputsAllOnKeepTheFirstTwo", 4, channels ({ 0, 1, 2, 3 }), 2, channels ({ 0 }), "", channels ({ 0, 1 }), channels ({ 0 }) },
                       ChannelCase { "NoOutputOnGetsTheFirstTwo", 4, {}, 2, channels ({ 0 }), "", channels ({ 0, 1 }), channels ({ 0 }) },
                       ChannelCase { "MonoOutputGetsOutputZero", 1, channels ({ 0 }), 2, channels ({ 0 }), "", channels ({ 0 }), channels ({ 0 }) },
                       ChannelCase { "RememberedInputWinsOverTwoEnabled", 2, channels ({ 0, 1 }), 4, channels ({ 1, 2 }), "In 4", channels ({ 0, 1 }), channels ({ 3 }) },
                       ChannelCase { "TwoEnabledWithoutMemoryGiveInputZero", 2, channels ({ 0, 1 }), 4, channels ({ 1, 2 }), "", channels ({ 0, 1 }), channels ({ 0 }) },
                       ChannelCase { "ForgottenChannelNameGivesInputZero", 2, channels ({ 0, 1 }), 4, channels ({ 1, 2 }), "In 9", channels ({ 0, 1 }), channels ({ 0 }) },
                       ChannelCase { "OneEnabledInputStays", 2, channels ({ 0, 1 }), 4, channels ({ 2 }), "In 4", channels ({ 0, 1 }), channels ({ 2 }) },
                       ChannelCase { "InputlessDeviceClearsInputs", 2, channels ({ 0, 1 }), 0, channels ({ 0 }), "", channels ({ 0, 1 }), {} }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (DeviceTypeRule, PreferredTypeBeatsAnAsioTypeWhichBeatsTheRest)
{
    struct Case
    {
        const char* preferred;
        const char* expectedType;
    };

    // A preferred type that is registered is kept. An empty one, or one not registered such as
    // DirectSound, gives way to the ASIO-named type.
    for (const auto& c : { Case { "Fake", "Fake" }, Case { "", "Fake ASIO" }, Case { "DirectSound", "Fake ASIO" } })
    {
        SCOPED_TRACE (c.preferred);
        DeviceRig rig ({}, DeviceRig::defaultSetup(), { "Fake ASIO" });
        ASSERT_EQ (rig.manager.getCurrentAudioDeviceType(), "Fake");
        setPreferredDriverType (&rig.settings, c.preferred);
        // A saved set-up is stored so the last check can see whether a change of type removes it.
        rig.settings.setValue (settingsKeys::audioSetup, "<DEVICESETUP/>");

        EXPECT_EQ (rig.restore(), "");
        EXPECT_EQ (rig.manager.getCurrentAudioDeviceType(), c.expectedType);
        // A change of type forgets the old type's saved devices.
        EXPECT_EQ (rig.settings.containsKey (settingsKeys::audioSetup), rig.manager.getCurrentAudioDeviceType() == "Fake");
    }
}

TEST (DeviceNameRule, UnpluggedDeviceIsReplacedByTheDefaultOne)
{
    FakeSoundCard first, second;
    first.name = "First";
    second.name = "Second";

    for (auto defaultIndex : { 1, 7 })
    {
        SCOPED_TRACE (defaultIndex);
        juce::AudioDeviceManager manager;
        // Default index 1 points at the second card, and 7 lies outside the two-card list.
        manager.addAudioDeviceType (std::make_unique<FakeAudioIODeviceType> ("Fake", std::vector<FakeSoundCard> { first, second }, defaultIndex));
        auto setup = DeviceRig::defaultSetup();
        // Both names point to a device the type does not offer.
        setup.outputDeviceName = setup.inputDeviceName = "Unplugged";
        manager.initialise (1, 2, nullptr, true, {}, &setup);

        juce::PropertySet settings;
        EXPECT_EQ (restoreAudioDeviceSetup (manager, &settings, 2), "");
        // An index outside the list picks the first name.
        EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, defaultIndex == 1 ? "Second" : "First");
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    }
}

// Where no one can choose (a start without a display), a driver type without a device gives way
// to one that has one, the first outputs and input open, and the preferred driver stays.
TEST (DeviceFallback, AnotherTypesDeviceOpensWhenTheChosenTypeHasNone)
{
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<FakeAudioIODeviceType> ("Chosen", std::vector<FakeSoundCard> {}));
    manager.addAudioDeviceType (std::make_unique<FakeAudioIODeviceType> ("Other", std::vector<FakeSoundCard> { FakeSoundCard() }));
    // Chosen has no cards, so no device can open under it.
    manager.setCurrentAudioDeviceType ("Chosen", true);
    juce::PropertySet settings;
    setPreferredDriverType (&settings, "Chosen");
    ASSERT_EQ (getOpenAudioDevice (manager), nullptr);

    // The returned text names the driver that opened nothing and the device that did; an empty
    // string means nothing was done.
    EXPECT_EQ (openAnyOfferedDevice (manager, 2), "GALDREN: Chosen, the driver in the settings, opened no device; Fake Device (Other) did.");
    ASSERT_NE (getOpenAudioDevice (manager), nullptr);
    EXPECT_EQ (manager.getCurrentAudioDeviceType(), "Other");
    EXPECT_EQ (manager.getAudioDeviceSetup().inputChannels.toString (2), "1");
    // "1" is input 0 alone, and "11" is outputs 0 and 1.
    EXPECT_EQ (manager.getAudioDeviceSetup().outputChannels.toString (2), "11");
    EXPECT_EQ (getPreferredDriverType (&settings), "Chosen");

    // With a device open it leaves everything as it is.
    EXPECT_EQ (openAnyOfferedDevice (manager, 2), "");
}

TEST (DeviceRules, WithoutSettingsNothingIsRememberedAndNothingFails)
{
    DeviceRig rig ({});
    // With no settings there is nothing to remember, yet restore still succeeds and leaves input 0
    // on.
    EXPECT_EQ (restoreAudioDeviceSetup (rig.manager, nullptr, 2), "");
    EXPECT_EQ (makeLastInputKey (rig.manager, nullptr), "");
    EXPECT_EQ (rig.device().getActiveInputChannels(), channels ({ 0 }));
}

TEST (LastInputKey, IsTheHexHashOfTypeAndInputDevice)
{
    FakeSoundCard card;
    card.name = "B";
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<FakeAudioIODeviceType> ("A", std::vector<FakeSoundCard> { card }));
    auto setup = DeviceRig::defaultSetup();
    manager.initialise (1, 2, nullptr, true, {}, &setup);

    juce::PropertySet settings;
    // The expected key is fixed here, so any change to how it is built fails this test.
    EXPECT_EQ (makeLastInputKey (manager, &settings), "galdrenStandaloneLastInput_a4f47");
}

TEST (StandardBufferSizes, AreFilteredSortedAndUnique)
{
    // 100 and 4096 are dropped as not standard, the repeated 64 appears once, and the result is
    // sorted ascending.
    EXPECT_EQ (getSupportedStandardBufferSizes ({ 2048, 100, 64, 64, 16, 4096 }), juce::Array<int> ({ 16, 64, 2048 }));
}
} // namespace
