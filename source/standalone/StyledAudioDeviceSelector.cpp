/*
 * Shows the device manager's state as the rows of the settings card: driver, sample rate, buffer
 * size, the output and input devices with their channel grids, a test button and an input meter.
 * Each user choice builds an AudioDeviceSetup from the current one and goes through applySetup, or
 * through the driver change. refreshDeviceSelector then rebuilds every row from the manager.
 * Refreshes come from the manager's change broadcasts, from the reconnector's missing-device value
 * and from a 500 ms timer. The refreshing, applying and restoring flags stop these paths from
 * re-entering one another. While the reconnector awaits a device, the rows show its wanted names
 * and values, marked as not running.
 */
#include "StyledAudioDeviceSelector.h"

#include "AudioDevicePreferences.h"
#include "DeviceReconnector.h"
#include "HoverAnimator.h"
#include "SettingsLookAndFeel.h"
#include "StandalonePalette.h"
#include "StandaloneSettingsKeys.h"
#include "ui/lookandfeel/Fonts.h"

namespace juce::galdren_standalone
{
namespace
{
// Grid rows are 30 apart and the toggles 24 high, which leaves 6 pixels between rows; odd channels
// go in the second column.
constexpr int rowHeight = 30;
constexpr int toggleWidth = 144;
constexpr int toggleHeight = 24;
constexpr int secondColumnX = 201;
constexpr int gridWidth = 396;
// How often the timer compares the open device's rate and buffer size with the values the boxes
// show.
constexpr int deviceLookIntervalMs = 500;
const char* const channelIndexProperty = "channelIndex";

String notRunning (const String& what)
{
    return what + " (not running)";
}

// applySetup calls the manager only when this returns true, so choosing again what is already set
// opens nothing.
bool setupsDiffer (const AudioDeviceManager::AudioDeviceSetup& a, const AudioDeviceManager::AudioDeviceSetup& b)
{
    return a.inputDeviceName != b.inputDeviceName || a.outputDeviceName != b.outputDeviceName
           || a.useDefaultInputChannels != b.useDefaultInputChannels || a.useDefaultOutputChannels != b.useDefaultOutputChannels
           || a.inputChannels != b.inputChannels || a.outputChannels != b.outputChannels
           || a.bufferSize != b.bufferSize || a.sampleRate != b.sampleRate;
}
} // namespace

//==============================================================================
StyledAudioDeviceSelector::ChannelGridContent::ChannelGridContent (SettingsLookAndFeel& lnf, bool forInput, std::function<void (int, bool)> onClicked)
    : lookAndFeel (lnf), isInput (forInput), onChannelClicked (std::move (onClicked))
{
}

// Reuses the toggles: extra ones are removed from the end, missing ones are created, and each is
// then renamed and tagged with its index for the click callback. Example: going from 4 names to 2
// deletes toggles 3 and 2 and renames 0 and 1.
void StyledAudioDeviceSelector::ChannelGridContent::setChannelNames (const StringArray& names)
{
    while (toggles.size() > names.size())
        toggles.removeLast();

    for (int i = 0; i < names.size(); ++i)
    {
        if (i >= toggles.size())
        {
            auto* toggle = toggles.add (new ToggleButton());
            addAndMakeVisible (toggle);
            toggle->setLookAndFeel (&lookAndFeel);
            // A click never flips the toggle; its state comes only from setChannelStates during a
            // refresh, so a change the manager does not take leaves the toggle as it was.
            toggle->setClickingTogglesState (false);
            attachHoverAnimator (*toggle);
            toggle->onClick = [this, toggle] { channelButtonClicked (*toggle); };
        }

        auto* toggle = toggles[i];
        toggle->setButtonText (names[i]);
        toggle->getProperties().set (channelIndexProperty, i);
        toggle->setVisible (true);
    }

    resized();
}

// Bit i sets toggle i; bits beyond the last toggle are ignored.
void StyledAudioDeviceSelector::ChannelGridContent::setChannelStates (const BigInteger& enabledChannels)
{
    for (int i = 0; i < toggles.size(); ++i)
        toggles[i]->setToggleState (enabledChannels[i], dontSendNotification);
}

void StyledAudioDeviceSelector::ChannelGridContent::resized()
{
    for (int i = 0; i < toggles.size(); ++i)
        toggles[i]->setBounds (i % 2 == 1 ? secondColumnX : 0, (i / 2) * rowHeight, toggleWidth, toggleHeight);

    // Example: 5 toggles make 3 rows and a height of 3 * 30 - 6 = 84, with no gap below the last
    // row; no toggles give a height of 0.
    const auto rows = (toggles.size() + 1) / 2;
    setSize (gridWidth, rows > 0 ? rows * rowHeight - 6 : 0);
}

void StyledAudioDeviceSelector::ChannelGridContent::channelButtonClicked (ToggleButton& toggle)
{
    // A toggle without the index property reports channel 0.
    if (onChannelClicked != nullptr)
        onChannelClicked ((int) toggle.getProperties().getWithDefault (channelIndexProperty, 0), isInput);
}

//==============================================================================
StyledAudioDeviceSelector::StyledAudioDeviceSelector (AudioDeviceManager& manager,
                                                      int maxOutputChannels,
                                                      SettingsLookAndFeel& lnf,
                                                      PropertySet* settingsToUse,
                                                      DeviceReconnector* deviceReconnector)
    : inputMeter (manager),
      outputChannels (lnf, false, [this] (int channel, bool input) { channelToggled (channel, input); }),
      inputChannels (lnf, true, [this] (int channel, bool input) { channelToggled (channel, input); }),
      deviceManager (manager),
      maxOutputs (jmax (1, maxOutputChannels)),
      lookAndFeel (lnf),
      settings (settingsToUse),
      reconnector (deviceReconnector)
{
    setLookAndFeel (&lookAndFeel);
    setOpaque (false);

    styleLabel (sampleRateLabel, "Sample rate");
    styleLabel (bufferSizeLabel, "Audio buffer size");
    styleLabel (outputLabel, "Output");
    styleLabel (outputChannelsLabel, "Output channels");
    styleLabel (inputLabel, "Input");
    styleLabel (inputChannelLabel, "Input channel");

    for (auto* box : { &sampleRateBox, &bufferSizeBox, &outputDeviceBox, &inputDeviceBox, &driverBox })
        styleComboBox (*box);

    // Every handler returns at once during a refresh, so filling a box never counts as a user's
    // choice.
    sampleRateBox.onChange = [this] { sampleRateOrBufferSizeChosen (false); };
    bufferSizeBox.onChange = [this] { sampleRateOrBufferSizeChosen (true); };
    outputDeviceBox.onChange = [this] { deviceChosen (false); };
    inputDeviceBox.onChange = [this] { deviceChosen (true); };
    driverBox.onChange = [this] { driverTypeChanged(); };

    testButton.setLookAndFeel (&lookAndFeel);
    testButton.setButtonText ("TEST");
    attachHoverAnimator (testButton);
    testButton.onClick = [this] { deviceManager.playTestSound(); };
    addAndMakeVisible (testButton);

    inputMeter.setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (inputMeter);

    for (auto [viewport, grid] : { std::pair { &outputViewport, &outputChannels }, std::pair { &inputViewport, &inputChannels } })
    {
        addAndMakeVisible (viewport);
        // The viewport shows the grid without owning it; both grids are members of this selector.
        viewport->setViewedComponent (grid, false);
        viewport->setScrollBarsShown (true, false, false, false);
        viewport->setLookAndFeel (&lookAndFeel);
    }

    // The size is set before listening starts, and the first refresh fills every row before the
    // timer begins to poll.
    setSize (width, height);
    deviceManager.addChangeListener (this);
    if (reconnector != nullptr)
        reconnector->missingDevice.addListener (this);
    refreshDeviceSelector();
    startTimer (deviceLookIntervalMs);
}

StyledAudioDeviceSelector::~StyledAudioDeviceSelector()
{
    deviceManager.removeChangeListener (this);
    if (reconnector != nullptr)
        reconnector->missingDevice.removeListener (this);

    // The toggles are not direct children of this component, because they sit inside the
    // viewports, so their look-and-feel is cleared separately before the shared one goes away.
    for (auto* grid : { &outputChannels, &inputChannels })
        for (auto* toggle : grid->toggles)
            toggle->setLookAndFeel (nullptr);

    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void StyledAudioDeviceSelector::styleLabel (Label& label, const String& text)
{
    label.setText (text, dontSendNotification);
    label.setInterceptsMouseClicks (false, false);
    label.setColour (Label::textColourId, StandalonePalette::text);
    label.setFont (getMontserratMediumFont (15.0f));
    label.setJustificationType (Justification::centredLeft);
    addAndMakeVisible (label);
}

void StyledAudioDeviceSelector::styleComboBox (ComboBox& box)
{
    box.setLookAndFeel (&lookAndFeel);
    box.setColour (ComboBox::backgroundColourId, StandalonePalette::fieldBackground);
    box.setColour (ComboBox::textColourId, Colours::white);
    box.setColour (ComboBox::outlineColourId, Colours::transparentBlack);
    box.setColour (ComboBox::focusedOutlineColourId, StandalonePalette::accent);
    attachHoverAnimator (box);
    addAndMakeVisible (box);
}

void StyledAudioDeviceSelector::resized()
{
    const auto w = getWidth();
    const Rectangle<int> labelColumn (16, 0, 132, 32);

    sampleRateLabel.setBounds (labelColumn.withY (16));
    if (driverBox.isVisible())
    {
        // With the driver box shown, the sample-rate box takes what the 168-wide driver box on the
        // right leaves, but never less than 120. Example: at width 612 it spans 160 to 420, and
        // the driver box spans 428 to 596.
        sampleRateBox.setBounds (160, 16, jmax (120, w - 352), 32);
        driverBox.setBounds (w - 184, 16, 168, 32);
    }
    else
    {
        sampleRateBox.setBounds (160, 16, w - 176, 32);
        driverBox.setBounds ({});
    }

    bufferSizeLabel.setBounds (labelColumn.withY (56));
    bufferSizeBox.setBounds (160, 56, w - 176, 32);

    outputLabel.setBounds (labelColumn.withY (96));
    testButton.setBounds (w - 94, 96, 78, 32);
    // Example: at width 612 the output box spans 160 to 490 and TEST spans 518 to 596.
    outputDeviceBox.setBounds (160, 96, jmax (120, w - 282), 32);

    outputChannelsLabel.setBounds (labelColumn.withY (136));
    outputViewport.setBounds (168, 144, 420, 128);

    inputLabel.setBounds (labelColumn.withY (288));
    inputMeter.setBounds (w - 126, 292, 110, 24);
    // Example: at width 612 the input box spans 160 to 458 and the meter spans 486 to 596.
    inputDeviceBox.setBounds (160, 288, jmax (120, w - 314), 32);

    inputChannelLabel.setBounds (labelColumn.withY (328));
    inputViewport.setBounds (168, 336, 420, 128);
}

void StyledAudioDeviceSelector::paint (Graphics& g)
{
    g.setColour (StandalonePalette::text.withAlpha (0.5f));

    for (const auto& frame : { outputFrame, inputFrame })
        if (frame.getWidth() > 0 && frame.getHeight() > 0)
            g.drawRoundedRectangle (frame.toFloat().reduced (0.5f), 8.0f, 1.0f);
}

void StyledAudioDeviceSelector::refreshDeviceSelector()
{
    // Calls that arrive during a refresh, from the manager's broadcasts or the value listener,
    // return at once.
    if (refreshing)
        return;

    const ScopedValueSetter<bool> guard (refreshing, true);

    // While the reconnector awaits a device, stored preferences are not applied again and the
    // boxes show the awaited setup.
    waitingForDevice = reconnector != nullptr && reconnector->checkDevice();

    // Not while the manager still holds a device that stopped by itself (the reconnector closes
    // it): a scan can leave JACK's library without a server while that device may still ask it
    // about its ports.
    auto* current = deviceManager.getCurrentAudioDevice();
    if (auto* type = deviceManager.getCurrentDeviceTypeObject(); type != nullptr && (current == nullptr || current->isOpen()))
        type->scanForDevices();

    if (! waitingForDevice)
        applyDevicePreferences();
    refreshChannelNames();

    // The channel states are read after the preferences were applied, since applying them can
    // change the setup.
    const auto setup = deviceManager.getAudioDeviceSetup();
    outputChannels.setChannelStates (setup.outputChannels);
    inputChannels.setChannelStates (setup.inputChannels);

    fillDeviceList (outputDeviceBox, false);
    fillDeviceList (inputDeviceBox, true);
    fillDriverTypes();
    fillSampleRates();
    fillBufferSizes();

    // Without a device the rows keep their labels beside their empty frames.
    const auto deviceOpen = getOpenAudioDevice (deviceManager) != nullptr;
    const auto hasOutputs = ! outputChannels.toggles.isEmpty();
    const auto hasInputs = ! inputChannels.toggles.isEmpty();
    // Example: with a device open but no output channels, both the output viewport and its label
    // hide; with no device open, the labels stay.
    outputViewport.setVisible (hasOutputs);
    outputChannelsLabel.setVisible (hasOutputs || ! deviceOpen);
    inputViewport.setVisible (hasInputs);
    inputChannelLabel.setVisible (hasInputs || ! deviceOpen);

    sampleRateBox.setEnabled (deviceOpen);
    bufferSizeBox.setEnabled (deviceOpen);
    testButton.setEnabled (deviceOpen);
    // The device and driver boxes stay usable without an open device, as long as they have items
    // to choose from.
    for (auto* box : { &outputDeviceBox, &inputDeviceBox, &driverBox })
        box->setEnabled (box->getNumItems() > 0);

    // A new layout is needed because the driver box's visibility decides the width of the
    // sample-rate row.
    resized();
}

void StyledAudioDeviceSelector::changeListenerCallback (ChangeBroadcaster*)
{
    // Broadcasts caused by this selector's own changes are skipped; those paths refresh once
    // themselves when they are done.
    if (! applying)
        refreshDeviceSelector();
}

void StyledAudioDeviceSelector::valueChanged (Value&)
{
    refreshDeviceSelector();
}

// With no open device both values read 0, which matches what the fill methods record then, so an
// absent device causes no repeated refreshes.
void StyledAudioDeviceSelector::timerCallback()
{
    auto* device = getOpenAudioDevice (deviceManager);
    const auto rate = device != nullptr ? roundToInt (device->getCurrentSampleRate()) : 0;
    const auto bufferSize = device != nullptr ? device->getCurrentBufferSizeSamples() : 0;

    if (rate != shownSampleRate || bufferSize != shownBufferSize)
        refreshDeviceSelector();
}

void StyledAudioDeviceSelector::applyDevicePreferences()
{
    // A restore that starts while another restore is running returns at once.
    if (restoring)
        return;

    const ScopedValueSetter<bool> guard (restoring, true);
    showOpenError (restoreAudioDeviceSetup (deviceManager, settings, maxOutputs));
}

void StyledAudioDeviceSelector::applySetup (const AudioDeviceManager::AudioDeviceSetup& setup)
{
    {
        // While this flag is set, the manager's broadcasts cause no refresh; the single refresh
        // after the block sees the final state.
        const ScopedValueSetter<bool> guard (applying, true);

        if (setupsDiffer (setup, deviceManager.getAudioDeviceSetup()))
        {
            // The second argument has the manager treat this setup as the user's chosen device.
            const auto error = deviceManager.setAudioDeviceSetup (setup, true);
            // On success the stored preferences are applied over the new setup; on failure the
            // manager's error text is shown.
            if (error.isEmpty())
                applyDevicePreferences();
            else
                showOpenError (error);
        }
    }

    // The refresh runs even when nothing was changed, so a box whose choice was refused goes back
    // to the manager's value.
    refreshDeviceSelector();
}

void StyledAudioDeviceSelector::sampleRateOrBufferSizeChosen (bool bufferSize)
{
    if (refreshing)
        return;

    auto& box = bufferSize ? bufferSizeBox : sampleRateBox;
    // Id 0 means nothing is selected. The ids are the values themselves, the rate in Hz or the
    // size in samples, so the id goes straight into the setup.
    if (box.getSelectedId() <= 0)
        return;

    auto setup = deviceManager.getAudioDeviceSetup();
    if (bufferSize)
        setup.bufferSize = box.getSelectedId();
    else
        setup.sampleRate = box.getSelectedId();
    applySetup (setup);
}

void StyledAudioDeviceSelector::deviceChosen (bool isInput)
{
    if (refreshing)
        return;

    auto setup = deviceManager.getAudioDeviceSetup();
    const auto separate = hasSeparateInputsAndOutputs();
    auto outputName = getSelectedDeviceName (outputDeviceBox, false);
    const auto inputName = getSelectedDeviceName (inputDeviceBox, true);

    // A driver with one device list for both directions opens the same device for input and
    // output. Example: on such a driver, picking X in the input box sets both devices to X and
    // returns both channel sets to their defaults, while with separate lists picking an input
    // keeps the output and its channels.
    if (! separate && isInput)
        outputName = inputName;

    // An empty selection keeps the current device name.
    if (outputName.isNotEmpty())
        setup.outputDeviceName = outputName;

    if (! separate)
        setup.inputDeviceName = setup.outputDeviceName;
    else if (inputName.isNotEmpty())
        setup.inputDeviceName = inputName;

    if (isInput || ! separate)
        setup.useDefaultInputChannels = true;
    if (! isInput || ! separate)
        setup.useDefaultOutputChannels = true;

    applySetup (setup);
}

void StyledAudioDeviceSelector::driverTypeChanged()
{
    if (refreshing)
        return;

    // The box's index points into the same list fillDriverTypes used; an index of -1 yields an
    // empty name, and the method returns.
    const auto typeName = getDeviceTypeNames()[driverBox.getSelectedItemIndex()];
    if (typeName.isEmpty() || typeName == deviceManager.getCurrentAudioDeviceType())
        return;

    // The new driver becomes the stored preference, and the stored setup, made under the previous
    // driver, is removed.
    if (settings != nullptr)
    {
        setPreferredDriverType (settings, typeName);
        settings->removeValue (settingsKeys::audioSetup);
    }

    {
        const ScopedValueSetter<bool> guard (applying, true);
        deviceManager.setCurrentAudioDeviceType (typeName, true);
        applyDevicePreferences();
    }

    refreshDeviceSelector();
}

void StyledAudioDeviceSelector::channelToggled (int channel, bool isInput)
{
    if (refreshing)
        return;

    auto setup = deviceManager.getAudioDeviceSetup();

    // Input uses one channel only: choosing a channel replaces the whole input set with it, and
    // the channel's name is stored in the settings.
    if (isInput)
    {
        setup.useDefaultInputChannels = false;
        setup.inputChannels.clear();
        setup.inputChannels.setBit (channel);

        if (auto* device = deviceManager.getCurrentAudioDevice())
            if (const auto names = device->getInputChannelNames(); isPositiveAndBelow (channel, names.size()))
                storeLastInputChannelName (deviceManager, settings, names[channel]);

        applySetup (setup);
        return;
    }

    setup.useDefaultOutputChannels = false;
    // Outputs turn on or off one at a time, never dropping below one and never rising above
    // maxOutputs. Example: with maxOutputs 2 and channels 0 and 1 on, clicking 3 does nothing,
    // clicking 1 turns it off, and clicking 0 after that is refused because it is the last.
    const auto enabled = setup.outputChannels.countNumberOfSetBits();

    if (setup.outputChannels[channel])
    {
        // The last enabled output stays on.
        if (enabled > 1)
        {
            setup.outputChannels.clearBit (channel);
            applySetup (setup);
        }
    }
    else if (maxOutputs <= 0 || enabled < maxOutputs)
    {
        setup.outputChannels.setBit (channel);
        applySetup (setup);
    }
}

void StyledAudioDeviceSelector::resetAudioSettings()
{
    // The stored setup, the driver preference and every key that begins with the last-input prefix
    // are removed, so the preferences applied below start from nothing.
    if (settings != nullptr)
    {
        settings->removeValue (settingsKeys::audioSetup);
        settings->removeValue (settingsKeys::preferredDriverType);

        const auto keys = settings->getAllProperties().getAllKeys();
        for (const auto& key : keys)
            if (key.startsWith (settingsKeys::lastInputPrefix))
                settings->removeValue (key);
    }

    // The manager switches to the type that findAsioDeviceTypeName names, only when it names one.
    if (const auto asio = findAsioDeviceTypeName (deviceManager); asio.isNotEmpty())
        deviceManager.setCurrentAudioDeviceType (asio, true);

    showOpenError (resetAudioDeviceChannels (deviceManager, maxOutputs));
    applyDevicePreferences();
    refreshDeviceSelector();
}

void StyledAudioDeviceSelector::showOpenError (const String& text)
{
    // An empty text shows nothing, so callers can pass any result straight in.
    if (text.isEmpty())
        return;

    messageBox.show ("Error when trying to open audio device!", text);
}

//==============================================================================
bool StyledAudioDeviceSelector::hasSeparateInputsAndOutputs() const
{
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    // Without a driver type, the two directions are treated as separate.
    return type == nullptr || type->hasSeparateInputsAndOutputs();
}

StringArray StyledAudioDeviceSelector::getDeviceNames (bool isInput) const
{
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    if (type == nullptr)
        return {};

    // A driver with one shared list returns its output names for both boxes.
    return type->getDeviceNames (isInput && type->hasSeparateInputsAndOutputs());
}

String StyledAudioDeviceSelector::getCurrentDeviceName (bool isInput) const
{
    const auto setup = deviceManager.getAudioDeviceSetup();
    return isInput && hasSeparateInputsAndOutputs() ? setup.inputDeviceName : setup.outputDeviceName;
}

String StyledAudioDeviceSelector::getSelectedDeviceName (ComboBox& box, bool isInput) const
{
    const auto names = getDeviceNames (isInput);
    const auto index = box.getSelectedItemIndex();
    // An index of -1, meaning nothing is selected, gives an empty name.
    return isPositiveAndBelow (index, names.size()) ? names[index] : String();
}

StringArray StyledAudioDeviceSelector::getDeviceTypeNames()
{
    StringArray names;
    // Duplicate and empty type names are dropped, so the box's index matches this list again in
    // driverTypeChanged.
    for (auto* type : deviceManager.getAvailableDeviceTypes())
        names.addIfNotAlreadyThere (type->getTypeName());
    names.removeEmptyStrings();
    return names;
}

void StyledAudioDeviceSelector::fillDriverTypes()
{
    driverBox.clear (dontSendNotification);
    driverBox.setTextWhenNothingSelected ("Driver");

    const auto names = getDeviceTypeNames();
    for (int i = 0; i < names.size(); ++i)
        driverBox.addItem (names[i], i + 1);

    // A type not in the list gives an index of -1 and therefore id 0, so nothing is selected.
    driverBox.setSelectedId (names.indexOf (deviceManager.getCurrentAudioDeviceType()) + 1, dontSendNotification);
    driverBox.setVisible (true);
}

void StyledAudioDeviceSelector::fillDeviceList (ComboBox& box, bool isInput)
{
    const auto names = getDeviceNames (isInput);

    box.clear (dontSendNotification);
    for (int i = 0; i < names.size(); ++i)
        if (names[i].isNotEmpty())
            box.addItem (names[i], i + 1);

    box.setTextWhenNothingSelected (names.isEmpty() ? "No device" : "");

    // The awaited device is shown as such; the others stay there to be chosen.
    if (waitingForDevice)
    {
        const auto& awaited = reconnector->getWantedSetup();
        if (const auto& name = isInput && hasSeparateInputsAndOutputs() ? awaited.inputDeviceName : awaited.outputDeviceName; name.isNotEmpty())
        {
            box.setTextWhenNothingSelected (notRunning (name));
            // Returning without a selection keeps the awaited device's name on show, even when
            // another device is current.
            return;
        }
    }

    // A current name not in the list gives id 0, which leaves the box showing its placeholder.
    box.setSelectedId (names.indexOf (getCurrentDeviceName (isInput)) + 1, dontSendNotification);
}

void StyledAudioDeviceSelector::fillSampleRates()
{
    sampleRateBox.clear (dontSendNotification);
    sampleRateBox.setTextWhenNothingSelected ("No sample rates");

    auto* device = getOpenAudioDevice (deviceManager);
    shownSampleRate = device != nullptr ? roundToInt (device->getCurrentSampleRate()) : 0;

    if (device == nullptr)
    {
        // With no open device the box stays empty. Its placeholder shows the awaited rate when one
        // is awaited, for example "48000 Hz (not running)" for an awaited 48000.
        if (const auto awaited = waitingForDevice ? roundToInt (reconnector->getWantedSetup().sampleRate) : 0; awaited > 0)
            sampleRateBox.setTextWhenNothingSelected (notRunning (String (awaited) + " Hz"));
        return;
    }

    for (auto rate : device->getAvailableSampleRates())
        if (const auto id = roundToInt (rate); id != 0)
            sampleRateBox.addItem (String (id) + " Hz", id);

    sampleRateBox.setSelectedId (shownSampleRate, dontSendNotification);
}

void StyledAudioDeviceSelector::fillBufferSizes()
{
    bufferSizeBox.clear (dontSendNotification);
    bufferSizeBox.setTextWhenNothingSelected ("No buffer sizes");

    auto* device = getOpenAudioDevice (deviceManager);
    shownBufferSize = device != nullptr ? device->getCurrentBufferSizeSamples() : 0;

    if (device == nullptr)
    {
        if (const auto awaited = waitingForDevice ? reconnector->getWantedSetup().bufferSize : 0; awaited > 0)
            bufferSizeBox.setTextWhenNothingSelected (notRunning (String (awaited) + " samples"));
        return;
    }

    const auto sizes = getSupportedStandardBufferSizes (device->getAvailableBufferSizes());
    for (auto size : sizes)
        bufferSizeBox.addItem (String (size) + " samples", size);

    const auto current = shownBufferSize;
    // A current size that is not offered is named in the placeholder instead of being selected,
    // for example "Current driver buffer: 441 samples".
    if (sizes.contains (current))
        bufferSizeBox.setSelectedId (current, dontSendNotification);
    else if (current > 0)
        bufferSizeBox.setTextWhenNothingSelected ("Current driver buffer: " + String (current) + " samples");
}

void StyledAudioDeviceSelector::refreshChannelNames()
{
    // With no open device both grids get empty name lists, which removes every toggle and shrinks
    // each grid to a height of 0.
    auto* device = getOpenAudioDevice (deviceManager);
    outputChannels.setChannelNames (device != nullptr ? device->getOutputChannelNames() : StringArray());
    inputChannels.setChannelNames (device != nullptr ? device->getInputChannelNames() : StringArray());
}
} // namespace juce::galdren_standalone
