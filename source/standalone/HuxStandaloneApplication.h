#pragma once

#include "HuxStandalonePluginHolder.h"
#include "HuxStandaloneWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce::galdren_standalone
{
/** The standalone program: its settings file (~/.config/GALDREN/GALDREN.settings), the plug-in
    holder and the main window; without a display only the holder, playing as configured.
    Several copies may run at once, each with its own devices. Message thread. */
class HuxStandaloneApplication : public JUCEApplication
{
public:
    HuxStandaloneApplication();

    const String getApplicationName() override { return "GALDREN"; }
    const String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const String&) override {}
    void systemRequestedQuit() override;

    /** A holder over the user settings with the program's preferred set-up and device rules. */
    std::unique_ptr<HuxStandalonePluginHolder> createPluginHolder();

    /** The settings options of the program. */
    static PropertiesFile::Options makeSettingsOptions();

    HuxStandaloneWindow* getMainWindow() const noexcept { return mainWindow.get(); }

private:
    ApplicationProperties appProperties;
    AudioDeviceManager::AudioDeviceSetup preferredSetup;
    std::unique_ptr<HuxStandaloneWindow> mainWindow;
    std::unique_ptr<HuxStandalonePluginHolder> pluginHolder; // only without a display
};
} // namespace juce::galdren_standalone
