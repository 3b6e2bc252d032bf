#pragma once

#include "HuxStandalonePluginHolder.h"
#include "HuxStandaloneWindow.h"
#include "QuitSignals.h"
#include "files/SettingsFile.h"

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
    /** Also what SIGINT, SIGTERM and SIGHUP ask for: a running take ends and the settings are saved. */
    void systemRequestedQuit() override;

    /** A holder over the user settings with the program's preferred set-up and device rules. */
    std::unique_ptr<HuxStandalonePluginHolder> createPluginHolder();

    /** ~/.config/GALDREN/GALDREN.settings */
    static File getSettingsFile();

    /** A change reaches the settings file this long after it was made. */
    static constexpr int settingsSavingDelayMs = 200;

    HuxStandaloneWindow* getMainWindow() const noexcept { return mainWindow.get(); }

private:
    /** Shows a settings notice in a window, or writes it to the standard error without one. */
    void tellAboutSettings (const String& title, const String& message);
    void tellAboutFailedSave (const String& reason);

    SettingsFile settings;
    bool toldAboutFailedSave = false;
    AudioDeviceManager::AudioDeviceSetup preferredSetup;
    std::unique_ptr<HuxStandaloneWindow> mainWindow;
    std::unique_ptr<HuxStandalonePluginHolder> pluginHolder; // only without a display
    std::unique_ptr<QuitSignals> quitSignals;
};
} // namespace juce::galdren_standalone
