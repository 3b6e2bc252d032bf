#include "HuxStandaloneApplication.h"

namespace juce::galdren_standalone
{
HuxStandaloneApplication::HuxStandaloneApplication()
{
    PropertiesFile::Options options;
    options.applicationName = "GALDREN";
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config/GALDREN";
    options.storageFormat = PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    appProperties.setStorageParameters (options);
}

void HuxStandaloneApplication::initialise (const String&)
{
    pluginHolder = std::make_unique<HuxStandalonePluginHolder> (appProperties.getUserSettings(), nullptr);

    mainWindow = std::make_unique<DocumentWindow> ("GALDREN", Colours::black, DocumentWindow::minimiseButton | DocumentWindow::closeButton);
    mainWindow->setUsingNativeTitleBar (true);
    mainWindow->setContentOwned (pluginHolder->processor->createEditorIfNeeded(), true);
    mainWindow->centreWithSize (mainWindow->getWidth(), mainWindow->getHeight());
    mainWindow->setVisible (true);
}

void HuxStandaloneApplication::shutdown()
{
    if (mainWindow != nullptr)
        pluginHolder->processor->editorBeingDeleted (pluginHolder->processor->getActiveEditor());
    mainWindow = nullptr;
    pluginHolder = nullptr;
    appProperties.saveIfNeeded();
}

void HuxStandaloneApplication::systemRequestedQuit()
{
    pluginHolder->saveStateForQuit();
    quit();
}
} // namespace juce::galdren_standalone

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new juce::galdren_standalone::HuxStandaloneApplication();
}
