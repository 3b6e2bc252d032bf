/*
 * Starts the standalone program. It opens the settings file, builds the plug-in holder from a
 * preferred set-up of 128 samples with the first input channel, and shows the main window; with no
 * display it keeps the holder alone and reports on standard error. Settings problems go to the
 * window when one exists, else to standard error. Every quit, by the system or a signal, saves
 * each holder's state first and closes modal dialogs before quitting.
 */
#include "HuxStandaloneApplication.h"

#include "AudioDevicePreferences.h"
#include "HeadlessStartNotice.h"
#include "StandaloneSettingsKeys.h"
#include "editor/EditorSettings.h"

#include <cstdio>
#include <utility>

namespace juce::galdren_standalone
{
HuxStandaloneApplication::HuxStandaloneApplication()
    : settings (getSettingsFile(), settingsSavingDelayMs)
{
    settings.onSaveFailed = [this] (const String& reason) { tellAboutFailedSave (reason); };

    // Handed to each holder as the preferred set-up: one explicit input channel (bit 0) and the
    // default output channels.
    preferredSetup.bufferSize = 128;
    preferredSetup.inputChannels.setBit (0);
    preferredSetup.useDefaultInputChannels = false;
    preferredSetup.useDefaultOutputChannels = true;
}

File HuxStandaloneApplication::getSettingsFile()
{
    return File::getSpecialLocation (File::userApplicationDataDirectory).getChildFile ("GALDREN").getChildFile ("GALDREN.settings");
}

void HuxStandaloneApplication::tellAboutSettings (const String& title, const String& message)
{
    if (mainWindow != nullptr)
        mainWindow->showWarningMessage (title, message);
    else
        std::fprintf (stderr, "%s: %s\n", title.toRawUTF8(), message.replace ("\n\n", " ").toRawUTF8());
}

void HuxStandaloneApplication::tellAboutFailedSave (const String& reason)
{
    // Once: every later save, the one at quit too, would say the same.
    if (! std::exchange (toldAboutFailedSave, true))
        tellAboutSettings ("Settings not saved", "GALDREN could not save all of its settings.\n\n" + reason);
}

std::unique_ptr<HuxStandalonePluginHolder> HuxStandaloneApplication::createPluginHolder()
{
    auto holder = std::make_unique<HuxStandalonePluginHolder> (&settings, &preferredSetup);
    // The holder exists before this call, which works on its device manager and settings with the
    // program's output channel count.
    restoreAudioDeviceSetup (holder->deviceManager, holder->settings, HuxStandalonePluginHolder::numOutputChannels);
    return holder;
}

void HuxStandaloneApplication::initialise (const String&)
{
    quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });

    // Each check returns its problem as text; the empty strings are removed, so an empty array
    // means both files read.
    StringArray unreadable { settings.loadProblem(), EditorSettings::checkFile() };
    unreadable.removeEmptyStrings();

    // No display: the holder lives in pluginHolder rather than in a window, and initialise returns
    // before any window code.
    if (Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        Logger::writeToLog ("GALDREN: no display, so no window; Ctrl+C quits.");
        if (! unreadable.isEmpty())
            tellAboutSettings ("Settings", unreadable.joinIntoString ("\n\n"));

        pluginHolder = createPluginHolder();

        // A device it waits for, the reconnector names itself. Otherwise, where no one can
        // choose a device, any that plays is better than none.
        if (! pluginHolder->deviceReconnector.checkDevice())
        {
            // Only a non-empty result is logged; the description after it reports whatever device
            // is open by then.
            if (const auto fallback = openAnyOfferedDevice (pluginHolder->deviceManager, HuxStandalonePluginHolder::numOutputChannels); fallback.isNotEmpty())
                Logger::writeToLog (fallback);

            Logger::writeToLog (describeAudioWithoutWindow (pluginHolder->deviceManager, (bool) pluginHolder->shouldMuteInput.getValue()));
        }
        return;
    }

    mainWindow = std::make_unique<HuxStandaloneWindow> ("GALDREN",
                                                        LookAndFeel::getDefaultLookAndFeel().findColour (ResizableWindow::backgroundColourId),
                                                        createPluginHolder());
    mainWindow->setVisible (true);

    if (! unreadable.isEmpty())
        tellAboutSettings ("Settings", unreadable.joinIntoString ("\n\n"));

    // The folder is asked for only when it is not valid and the settings do not yet mark the
    // prompt as given.
    if (! mainWindow->hasValidRecordingsFolder() && ! settings.getBoolValue (settingsKeys::recordingsFolderPrompted, false))
        mainWindow->chooseRecordingsFolder (nullptr, true);
}

void HuxStandaloneApplication::shutdown()
{
    // Both holders are destroyed before the final save, so what their destructors store reaches
    // the file; the signal handler goes last.
    pluginHolder = nullptr;
    mainWindow = nullptr;

    if (const auto reason = settings.saveIfNeeded(); reason.isNotEmpty())
        tellAboutFailedSave (reason);

    quitSignals = nullptr;
}

void HuxStandaloneApplication::systemRequestedQuit()
{
    // Without a display only pluginHolder exists; with one, the window's holder.
    if (pluginHolder != nullptr)
        pluginHolder->saveStateForQuit();
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->saveStateForQuit();

    // When modal components were dismissed, quitting is asked for again 100 ms later through the
    // application instance, which saves the state once more on that retry.
    if (ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        Timer::callAfterDelay (100, [] {
            if (auto* app = JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    quit();
}
} // namespace juce::galdren_standalone

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new juce::galdren_standalone::HuxStandaloneApplication();
}
