// Renders the program as a user sees it into PNG files, one per shot. Each shot prepares the
// window (open a panel, pick a tab of the editor) and names its file; add shots to the list.

#include "standalone/HuxStandaloneWindow.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
using namespace juce::galdren_standalone;

/** A driver type without devices, so that rendering never opens the machine's sound card. */
class NoDevices : public juce::AudioIODeviceType
{
public:
    NoDevices() : juce::AudioIODeviceType ("None") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return {}; }
    int getDefaultDeviceIndex (bool) const override { return -1; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return nullptr; }
};

struct Shot
{
    const char* fileName;
    std::function<void (HuxStandaloneWindow&)> prepare;
};

const Shot shots[] = {
    { "standalone-window.png", [] (HuxStandaloneWindow&) {} },
    { "standalone-settings.png", [] (HuxStandaloneWindow& window) { window.getContent().openAudioSettings(); } },
};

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
            manager.addAudioDeviceType (std::make_unique<NoDevices>());
        });
        HuxStandaloneWindow window ("GALDREN", juce::Colours::black, std::move (holder));
        shot.prepare (window);

        auto& content = window.getContent();
        const auto file = output.getChildFile (shot.fileName);
        if (writePng (content.createComponentSnapshot (content.getLocalBounds()), file))
            std::cout << file.getFullPathName() << "\n";
        else
            status = 1;
    }

    home.getFile().deleteRecursively();
    return status;
}
