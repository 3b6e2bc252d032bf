// Renders the program as a user sees it into PNG files, one per shot. Each shot prepares the
// window (open a panel, pick a tab of the editor) and names its file; add shots to the list.

#include "editor/GaldrenAudioProcessorEditor.h"
#include "editor/views/CabSelector.h"
#include "editor/views/CabView.h"
#include "presets/ModalOverlay.h"
#include "processor/GaldrenAudioProcessor.h"
#include "files/UserIrFileLoader.h"
#include "standalone/AudioDevicePreferences.h"
#include "standalone/HuxStandaloneWindow.h"
#include "standalone/StandaloneBanner.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sys/resource.h>

namespace juce
{
// Defined by JUCE's platform messaging; not in its headers.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace juce::galdren_standalone;

/** A silent sound card with the usual channels, so that the settings show what a user sees
    without the machine's own devices ever being opened. It never calls back; it can go away as
    an unplugged card does, and a card plugged in again may insist on its own buffer size. */
class ScreenshotDevice : public juce::AudioIODevice
{
public:
    explicit ScreenshotDevice (int fixedBufferSize) : juce::AudioIODevice ("Sound card", "ALSA"), fixedSize (fixedBufferSize) {}

    juce::StringArray getOutputChannelNames() override { return { "Output 1", "Output 2" }; }
    juce::StringArray getInputChannelNames() override { return { "Input 1", "Input 2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 64, 128, 256, 512, 1024 }; }
    int getDefaultBufferSize() override { return 128; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int size) override
    {
        activeInputs = inputs;
        activeOutputs = outputs;
        sampleRate = rate > 0 ? rate : 48000.0;
        bufferSize = fixedSize > 0 ? fixedSize : (size > 0 ? size : 128);
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (opened && newCallback != nullptr)
        {
            newCallback->audioDeviceAboutToStart (this);
            callback = newCallback;
        }
    }

    void stop() override
    {
        if (auto* previous = std::exchange (callback, nullptr))
            previous->audioDeviceStopped();
    }

    /** Goes away as an unplugged card: its callback hears that it stopped. */
    void goAway() { close(); }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 24; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    const int fixedSize;
    juce::AudioIODeviceCallback* callback = nullptr;
    bool opened = false;
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 48000.0;
    int bufferSize = 128;
};

class ScreenshotDeviceType : public juce::AudioIODeviceType
{
public:
    ScreenshotDeviceType() : juce::AudioIODeviceType ("ALSA") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return plugged ? juce::StringArray { "Sound card" } : juce::StringArray(); }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return plugged ? new ScreenshotDevice (fixedBufferSize) : nullptr; }

    bool plugged = true;
    int fixedBufferSize = 0; // above 0: the card runs at this size whatever is asked
};

struct Shot
{
    const char* fileName;
    std::function<void (HuxStandaloneWindow&)> prepare;
    bool wholeWindow = false; // with what the window holds over its content (the shared menus)
};

GaldrenAudioProcessorEditor& editorOf (HuxStandaloneWindow& window)
{
    return *dynamic_cast<GaldrenAudioProcessorEditor*> (window.getContent().getEditor());
}

GaldrenAudioProcessor& processorOf (HuxStandaloneWindow& window)
{
    return dynamic_cast<GaldrenAudioProcessor&> (*editorOf (window).getAudioProcessor());
}

/** Runs the message loop until done() holds or five seconds have passed. */
void pumpUntil (const std::function<bool()>& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** The folder the user's impulse responses lie in, in the throw-away home. */
juce::File userIrFolder (const char* name)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    folder.createDirectory();
    return folder;
}

/** A decaying impulse response of the given length at 48 kHz, 16 bits. */
juce::File writeIr (const juce::File& file, int numSamples = 2400, float peak = 0.8f)
{
    juce::AudioBuffer<float> samples (1, numSamples);
    for (int i = 0; i < numSamples; ++i)
        samples.setSample (0, i, peak * std::pow (0.995f, (float) i) * (i % 2 == 0 ? 1.0f : -0.6f));

    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (file.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (samples, 0, numSamples);
    return file;
}

/** A WAV file whose header promises data that is not there: cut short in a download. */
juce::File writeCutShortIr (const juce::File& file)
{
    writeIr (file);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    file.replaceWithData (bytes.getData(), bytes.getSize() / 3);
    return file;
}

/** Three good files, loaded as a preset would, with cab 1 on "MyCab16". */
void loadUserBank (HuxStandaloneWindow& window)
{
    const auto folder = userIrFolder ("IRs");
    juce::StringArray paths;
    for (const auto* name : { "MyCab", "MyCab16", "Open Back 2x12" })
        paths.add (writeIr (folder.getChildFile (juce::String (name) + ".wav")).getFullPathName());

    auto& editor = editorOf (window);
    processorOf (window).setUserIRBank (UserIrFileLoader::loadFiles (paths).irs);
    editor.setActiveTab (2);
    editor.getCabView().getCabSelector (1).selectUserIr (2);
}

/** Chooses files for cab 1 as the file chooser would and waits for what follows: the cab's
    change, or a dialog. */
void chooseForCab1 (HuxStandaloneWindow& window, const juce::Array<juce::File>& chosen)
{
    auto& editor = editorOf (window);
    auto& selector = editor.getCabView().getCabSelector (1);
    const auto shown = selector.getComboBox().getText();
    selector.handleChosenIrFiles (chosen);
    pumpUntil ([&] {
        for (auto* child : editor.getChildren())
            if (dynamic_cast<huxDSP::presets::ModalOverlay*> (child) != nullptr)
                return true;
        return selector.getComboBox().getText() != shown;
    });
}

/** Shows one tab of the editor; the amps tab on the channel given (0 glean, 1 7170). */
std::function<void (HuxStandaloneWindow&)> showTab (int tabIndex, std::optional<float> channelSwitch = {})
{
    return [tabIndex, channelSwitch] (HuxStandaloneWindow& window) {
        auto& editor = editorOf (window);
        if (channelSwitch)
        {
            auto& processor = dynamic_cast<GaldrenAudioProcessor&> (*editor.getAudioProcessor());
            processor.valueTreeState.getParameter ("channelSwitch")->setValueNotifyingHost (*channelSwitch);
        }
        editor.setActiveTab (tabIndex);
        editor.updateView(); // the channel switch reaches the amp view on a tick
    };
}

/** Dispatches the window's messages until the condition holds (5 s at most). */
void dispatchUntil (const std::function<bool()>& condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (! condition() && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** The sound card is unplugged while the program plays; then, when `returnAtBufferSize` is
    above 0, plugged in again running at that size, and the program's next attempt finds it. */
std::function<void (HuxStandaloneWindow&)> unplugTheSoundCard (int returnAtBufferSize, bool openSettings)
{
    return [=] (HuxStandaloneWindow& window) {
        auto& holder = *window.pluginHolder;
        auto& type = dynamic_cast<ScreenshotDeviceType&> (*holder.deviceManager.getCurrentDeviceTypeObject());
        holder.shouldMuteInput = false;
        dispatchUntil ([] { return ! juce::dispatchNextMessageOnSystemQueue (true); }); // the program plays a while

        type.plugged = false;
        dynamic_cast<ScreenshotDevice&> (*holder.deviceManager.getCurrentAudioDevice()).goAway();
        dispatchUntil ([&] { return window.getContent().getBanner().getDeviceNotice().isNotEmpty(); });

        if (returnAtBufferSize > 0)
        {
            type.plugged = true;
            type.fixedBufferSize = returnAtBufferSize;
            holder.deviceReconnector.timerCallback();
            dispatchUntil ([&] { return window.getContent().getBanner().getDeviceNotice().isEmpty(); });
        }

        if (openSettings)
            window.getContent().openAudioSettings();
    };
}

const Shot shots[] = {
    { "standalone-window.png", [] (HuxStandaloneWindow&) {} },
    { "standalone-settings.png", [] (HuxStandaloneWindow& window) { window.getContent().openAudioSettings(); } },
    { "standalone-device-missing.png", unplugTheSoundCard (0, false) },
    { "standalone-settings-device-missing.png", unplugTheSoundCard (0, true) },
    { "standalone-settings-device-returned.png", unplugTheSoundCard (256, true) },
    { "editor-pedals.png", showTab (0) },
    { "editor-amps-glean.png", showTab (1, 0.0f) },
    { "editor-amps-7170.png", showTab (1, 1.0f) },
    { "editor-cabs.png", showTab (2) },
    { "editor-effects.png", showTab (3) },
    { "editor-info-card.png", [] (HuxStandaloneWindow& window) {
         showTab (1) (window);
         editorOf (window).toggleInfoCard();
     } },
    { "editor-cab-menu-user.png", [] (HuxStandaloneWindow& window) {
         loadUserBank (window);
         editorOf (window).getCabView().getCabSelector (1).showIrMenu();
     },
      true },
    // Cab 1 plays "MyCab16"; the player picks a file of that folder that was cut short.
    { "editor-user-ir-refused.png", [] (HuxStandaloneWindow& window) {
         loadUserBank (window);
         chooseForCab1 (window, { writeCutShortIr (userIrFolder ("IRs").getChildFile ("Cut Short.wav")) });
     } },
    // The player picks a good file in a folder where others cannot be loaded.
    { "editor-user-ir-skipped.png", [] (HuxStandaloneWindow& window) {
         editorOf (window).setActiveTab (2);
         const auto folder = userIrFolder ("Downloads");
         writeCutShortIr (folder.getChildFile ("Cut Short.wav"));
         writeIr (folder.getChildFile ("Silence.wav"), 2400, 0.0f);
         folder.getChildFile ("Read Me.wav").replaceWithText ("This folder holds cab impulse responses.");
         writeIr (folder.getChildFile ("Room Mic.wav"), 48000 * 4);
         writeCutShortIr (folder.getChildFile ("Broken.wav"));
         chooseForCab1 (window, { writeIr (folder.getChildFile ("Close Mic.wav")) });
     } },
    // Three user presets, one named as a factory preset: the menu lists them as < and > step.
    { "editor-preset-menu.png", [] (HuxStandaloneWindow& window) {
         auto& presets = editorOf (window).getPresetController();
         for (const auto* name : { "Warm", "Amber", "Big Lead" })
             presets.savePresetAs (name);
         presets.showPresetPopup();
         const auto fadedIn = juce::Time::getMillisecondCounter() + 300; // the menu's fade
         pumpUntil ([fadedIn] { return juce::Time::getMillisecondCounter() >= fadedIn; });
     } },
    // The player saves "Lead" on a disk that is full after its first kilobyte.
    { "editor-preset-save-failed.png", [] (HuxStandaloneWindow& window) {
         rlimit previous {};
         getrlimit (RLIMIT_FSIZE, &previous);
         auto full = previous;
         full.rlim_cur = 1024;
         const auto handler = std::signal (SIGXFSZ, SIG_IGN);
         setrlimit (RLIMIT_FSIZE, &full);
         editorOf (window).getPresetController().savePresetAs ("Lead");
         setrlimit (RLIMIT_FSIZE, &previous);
         std::signal (SIGXFSZ, handler);
     } },
};

/** Lets the window's start-up animations (the banner's fades) run to their end. */
void settle (HuxStandaloneWindow& window)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (window.getContent().getBanner().isAnimating() && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** Why a picture of the window would not show it as it is (cropped, or with room around what it
    holds), or empty when it would. */
juce::String whyNotWhole (HuxStandaloneWindow& window)
{
    const auto& content = window.getContent();
    const auto shownArea = content.getShownArea();
    if (shownArea == content.getLocalBounds())
        return {};
    return "the window's content is " + juce::String (content.getWidth()) + " x " + juce::String (content.getHeight())
         + ", not the " + juce::String (shownArea.getWidth()) + " x " + juce::String (shownArea.getHeight()) + " it shows";
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "docs/screenshots");
    output.createDirectory();

    // The processor installs its presets into the user's folder: use a throw-away one.
    juce::TemporaryFile home;
    home.getFile().createDirectory();
    setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI gui;
    auto status = 0;

    for (const auto& shot : shots)
    {
        juce::PropertySet settings;
        auto holder = std::make_unique<HuxStandalonePluginHolder> (&settings, nullptr, [] (juce::AudioDeviceManager& manager) {
            manager.addAudioDeviceType (std::make_unique<ScreenshotDeviceType>());
        });
        restoreAudioDeviceSetup (holder->deviceManager, &settings, HuxStandalonePluginHolder::numOutputChannels);
        HuxStandaloneWindow window ("GALDREN", juce::Colours::black, std::move (holder));
        shot.prepare (window);
        settle (window);

        juce::Component& shown = shot.wholeWindow ? (juce::Component&) window : window.getContent();
        const auto file = output.getChildFile (shot.fileName);
        if (const auto why = whyNotWhole (window); why.isNotEmpty())
        {
            std::cerr << shot.fileName << " not written: " << why << "\n";
            status = 1;
        }
        else if (writePng (shown.createComponentSnapshot (shown.getLocalBounds()), file))
            std::cout << file.getFullPathName() << "\n";
        else
            status = 1;
    }

    home.getFile().deleteRecursively();
    return status;
}
