#include "HuxStandaloneApplication.h"

#include "AudioDevicePreferences.h"
#include "HeadlessStartNotice.h"
#include "StandaloneSettingsKeys.h"

namespace juce::galdren_standalone
{
HuxStandaloneApplication::HuxStandaloneApplication()
{
    appProperties.setStorageParameters (makeSettingsOptions());

    preferredSetup.bufferSize = 128;
    preferredSetup.inputChannels.setBit (0);
    preferredSetup.useDefaultInputChannels = false;
    preferredSetup.useDefaultOutputChannels = true;
}

PropertiesFile::Options HuxStandaloneApplication::makeSettingsOptions()
{
    PropertiesFile::Options options;
    options.applicationName = "GALDREN";
    options.filenameSuffix = ".settings";
    // Linux: an empty folder name would give ~/.GALDREN/.
    options.folderName = "~/.config/GALDREN";
    options.storageFormat = PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    options.commonToAllUsers = false;
    options.processLock = nullptr;
    return options;
}

std::unique_ptr<HuxStandalonePluginHolder> HuxStandaloneApplication::createPluginHolder()
{
    auto holder = std::make_unique<HuxStandalonePluginHolder> (appProperties.getUserSettings(), &preferredSetup);
    restoreAudioDeviceSetup (holder->deviceManager, holder->settings, HuxStandalonePluginHolder::numOutputChannels);
    return holder;
}

void HuxStandaloneApplication::initialise (const String&)
{
    if (Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        Logger::writeToLog ("GALDREN: no display, so no window; Ctrl+C quits.");
        pluginHolder = createPluginHolder();

        // A device it waits for, the reconnector names itself.
        if (! pluginHolder->deviceReconnector.checkDevice())
            Logger::writeToLog (describeAudioWithoutWindow (pluginHolder->deviceManager));
        return;
    }

    mainWindow = std::make_unique<HuxStandaloneWindow> ("GALDREN",
                                                        LookAndFeel::getDefaultLookAndFeel().findColour (ResizableWindow::backgroundColourId),
                                                        createPluginHolder());
    mainWindow->setVisible (true);

    auto* settings = appProperties.getUserSettings();
    if (! mainWindow->hasValidRecordingsFolder() && ! settings->getBoolValue (settingsKeys::recordingsFolderPrompted, false))
        mainWindow->chooseRecordingsFolder (nullptr, true);
}

void HuxStandaloneApplication::shutdown()
{
    pluginHolder = nullptr;
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void HuxStandaloneApplication::systemRequestedQuit()
{
    if (pluginHolder != nullptr)
        pluginHolder->saveStateForQuit();
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->saveStateForQuit();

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
