/*
 * Tests a styled audio device selector built over a JUCE device manager that offers fake device
 * types. Each test sets up a SelectorRig in a fixed order: it initialises the manager, restores
 * any saved setup from a PropertySet, and only then builds the selector, so the selector starts
 * from the device that is actually open. The tests then drive the selector's combo boxes and
 * channel toggles and check three things: the open device, the saved settings and the selector's
 * own controls. Toggle clicks are handled asynchronously, so clickChannel pumps messages until its
 * click has been processed.
 */
#include "standalone/FakeAudioDevice.h"
#include "support/MessagePump.h"

#include "standalone/AudioDevicePreferences.h"
#include "standalone/SettingsLookAndFeel.h"
#include "standalone/StandaloneSettingsKeys.h"
#include "standalone/StyledAudioDeviceSelector.h"

#include <gtest/gtest.h>

using namespace juce::galdren_standalone;

namespace
{
// For prefix "Out " and count 4 this gives "Out 1" to "Out 4". A count of 0 or less gives an empty
// array.
juce::StringArray names (const char* prefix, int count)
{
    juce::StringArray result;
    for (int i = 1; i <= count; ++i)
        result.add (prefix + juce::String (i));
    return result;
}

/** A selector over a device manager with fake device types, opened as the program opens it. */
struct SelectorRig
{
    // Every name in typeNames adds its own fake device type offering the same card, so driver
    // tests can switch between types whose devices are identical.
    explicit SelectorRig (const FakeSoundCard& card, juce::StringArray typeNames = { "Fake" })
    {
        for (const auto& type : typeNames)
            manager.addAudioDeviceType (std::make_unique<FakeAudioIODeviceType> (type, std::vector<FakeSoundCard> { card }));

        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.bufferSize = 128;
        setup.inputChannels.setBit (0);
        setup.useDefaultInputChannels = false;
        // The manager opens with 1 input and 2 outputs, using the setup above (128 samples, input
        // 0 only) as the preferred one. The restore then applies whatever the settings hold, and
        // they are still empty at this point.
        manager.initialise (1, 2, nullptr, true, {}, &setup);
        restoreAudioDeviceSetup (manager, &settings, 2);

        selector = std::make_unique<StyledAudioDeviceSelector> (manager, 2, lookAndFeel, &settings);
    }

    ~SelectorRig() { selector.reset(); }

    /** Clicks a channel toggle as the user does and waits for the device to follow. */
    void clickChannel (bool input, int index)
    {
        // Input toggles are looked up in inputChannels and output toggles in outputChannels. The
        // index must be within the grid's toggles.
        auto& grid = input ? selector->inputChannels : selector->outputChannels;
        grid.toggles[index]->triggerClick();

        // The click is posted; a message posted after it marks that it has been handled.
        auto handled = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([handled] { *handled = true; });
        // The flag is shared so that it stays alive for the posted lambda, even if the pump gives
        // up before that lambda runs.
        pumpMessagesUntil ([handled] { return *handled; });
    }

    // Expects a device to be open; with none, getCurrentAudioDevice returns null and this
    // dereferences it.
    juce::BigInteger activeOutputs() { return manager.getCurrentAudioDevice()->getActiveOutputChannels(); }

    juce::PropertySet settings;
    juce::AudioDeviceManager manager;
    SettingsLookAndFeel lookAndFeel;
    std::unique_ptr<StyledAudioDeviceSelector> selector;
};

// channels ({ 0, 1 }) sets bits 0 and 1, which is the pair the manager opens as its two outputs.
juce::BigInteger channels (std::initializer_list<int> indices)
{
    juce::BigInteger bits;
    for (auto index : indices)
        bits.setBit (index);
    return bits;
}

// The default card offers two rates. Item ids are the rate in Hz and the buffer size in samples,
// so id 128 is the rig's preferred size.
TEST (StyledAudioDeviceSelector, ListsRatesAndStandardBufferSizesOfTheDevice)
{
    FakeSoundCard card;
    SelectorRig rig (card);
    auto& s = *rig.selector;

    EXPECT_EQ (s.getWidth(), 612);
    EXPECT_EQ (s.getHeight(), 480);
    EXPECT_EQ (s.sampleRateBox.getNumItems(), 2);
    EXPECT_EQ (s.sampleRateBox.getItemId (1), 48000);
    EXPECT_EQ (s.sampleRateBox.getItemText (1), "48000 Hz");
    EXPECT_EQ (s.bufferSizeBox.getSelectedId(), 128);
    EXPECT_EQ (s.bufferSizeBox.getItemText (0), "64 samples");

    // The synchronous notification makes the device change before the next line reads it back.
    s.sampleRateBox.setSelectedId (48000, juce::sendNotificationSync);
    EXPECT_EQ (rig.manager.getCurrentAudioDevice()->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (s.sampleRateBox.getSelectedId(), 48000);
}

// The card lists 64, 128 and 256 but runs at 100. No item id matches 100, so nothing is selected
// and the size appears in the nothing-selected text.
TEST (StyledAudioDeviceSelector, ADriverStuckOnAnOddSizeShowsThatSize)
{
    FakeSoundCard card;
    card.bufferSizes = { 64, 128, 256 };
    card.fixedBufferSize = 100;
    SelectorRig rig (card);

    EXPECT_EQ (rig.selector->bufferSizeBox.getSelectedId(), 0);
    EXPECT_EQ (rig.selector->bufferSizeBox.getTextWhenNothingSelected(), "Current driver buffer: 100 samples");
}

// Starts from outputs 0 and 1. A third output is refused, removing output 0 leaves only output 1,
// and removing that last one is refused, so it and its toggle stay on.
TEST (StyledAudioDeviceSelector, OutputTogglesKeepOneOutputAndAtMostTwo)
{
    FakeSoundCard card;
    card.outputChannels = names ("Out ", 4);
    SelectorRig rig (card);
    ASSERT_EQ (rig.activeOutputs(), channels ({ 0, 1 }));

    rig.clickChannel (false, 2); // a third output: ignored
    EXPECT_EQ (rig.activeOutputs(), channels ({ 0, 1 }));

    rig.clickChannel (false, 0);
    EXPECT_EQ (rig.activeOutputs(), channels ({ 1 }));
    rig.clickChannel (false, 1); // the last one stays on
    EXPECT_EQ (rig.activeOutputs(), channels ({ 1 }));
    EXPECT_TRUE (rig.selector->outputChannels.toggles[1]->getToggleState());
    EXPECT_FALSE (rig.selector->outputChannels.toggles[0]->getToggleState());
}

// Clicking input 1 replaces input 0 from the rig setup rather than adding to it. The channel's
// name is saved for this device in the settings.
TEST (StyledAudioDeviceSelector, ChosenInputIsTheOnlyOneAndIsRemembered)
{
    FakeSoundCard card;
    card.inputChannels = names ("In ", 4);
    SelectorRig rig (card);

    rig.clickChannel (true, 1);
    EXPECT_EQ (rig.manager.getCurrentAudioDevice()->getActiveInputChannels(), channels ({ 1 }));
    EXPECT_EQ (loadLastInputChannelName (rig.manager, &rig.settings), "In 2");
    EXPECT_TRUE (rig.selector->inputChannels.toggles[1]->getToggleState());
    EXPECT_FALSE (rig.selector->inputChannels.toggles[0]->getToggleState());
}

TEST (StyledAudioDeviceSelector, ADriverChangeIsPreferredAndForgetsTheSavedDevices)
{
    // Both types offer an empty card. A saved setup is stored first so the test can check that a
    // driver change removes it.
    SelectorRig rig ({}, { "Fake", "Other" });
    rig.settings.setValue (settingsKeys::audioSetup, "<DEVICESETUP/>");

    rig.selector->driverBox.setSelectedItemIndex (1, juce::sendNotificationSync);

    EXPECT_EQ (rig.manager.getCurrentAudioDeviceType(), "Other");
    EXPECT_EQ (getPreferredDriverType (&rig.settings), "Other");
    EXPECT_FALSE (rig.settings.containsKey (settingsKeys::audioSetup));
    EXPECT_EQ (rig.selector->driverBox.getText(), "Other");
}

TEST (StyledAudioDeviceSelector, ResetForgetsDevicesDriverAndInputsAndPrefersAsio)
{
    SelectorRig rig ({}, { "Fake", "Fake ASIO" });
    setPreferredDriverType (&rig.settings, "Fake");
    // Empty text from the restore means the preferred "Fake" type opened without error, which
    // gives the reset a preference to clear.
    ASSERT_EQ (restoreAudioDeviceSetup (rig.manager, &rig.settings, 2), "");
    rig.settings.setValue (settingsKeys::audioSetup, "<DEVICESETUP/>");
    rig.settings.setValue (juce::String (settingsKeys::lastInputPrefix) + "123abc", "In 2");
    // An unrelated key that the reset must leave in place.
    rig.settings.setValue ("windowX", 10);

    rig.selector->resetAudioSettings();

    EXPECT_EQ (rig.manager.getCurrentAudioDeviceType(), "Fake ASIO");
    EXPECT_FALSE (rig.settings.containsKey (settingsKeys::audioSetup));
    EXPECT_FALSE (rig.settings.containsKey (settingsKeys::preferredDriverType));
    EXPECT_FALSE (rig.settings.containsKey (juce::String (settingsKeys::lastInputPrefix) + "123abc"));
    EXPECT_TRUE (rig.settings.containsKey ("windowX"));
}

// Five toggles fill three rows of two, 30 pixels apart. Toggle 1 sits in column 2 at x 201, and
// toggle 4 starts row 3 at y 60. The grid's height is 60 + 24 = 84.
TEST (StyledAudioDeviceSelector, ChannelGridHasTwoColumnsOf30PixelRows)
{
    FakeSoundCard card;
    card.outputChannels = names ("Out ", 5);
    SelectorRig rig (card);
    const auto& grid = rig.selector->outputChannels;

    EXPECT_EQ (grid.getWidth(), 396);
    EXPECT_EQ (grid.getHeight(), 84);
    EXPECT_EQ (grid.toggles[1]->getBounds(), juce::Rectangle<int> (201, 0, 144, 24));
    EXPECT_EQ (grid.toggles[4]->getBounds(), juce::Rectangle<int> (0, 60, 144, 24));
    EXPECT_TRUE (rig.selector->outputViewport.isVisible());
}

TEST (StyledAudioDeviceSelector, WithoutADeviceEverythingSaysSo)
{
    FakeSoundCard card;
    SelectorRig rig (card);
    rig.manager.closeAudioDevice();
    // Closing the device does not rebuild the selector, so the refresh is called by hand.
    rig.selector->refreshDeviceSelector();

    EXPECT_FALSE (rig.selector->sampleRateBox.isEnabled());
    EXPECT_FALSE (rig.selector->testButton.isEnabled());
    EXPECT_EQ (rig.selector->sampleRateBox.getTextWhenNothingSelected(), "No sample rates");
    EXPECT_EQ (rig.selector->bufferSizeBox.getTextWhenNothingSelected(), "No buffer sizes");
    EXPECT_FALSE (rig.selector->inputViewport.isVisible());

    // The rows keep their labels beside their empty frames.
    EXPECT_TRUE (rig.selector->outputChannelsLabel.isVisible());
    EXPECT_TRUE (rig.selector->inputChannelLabel.isVisible());
}
} // namespace
