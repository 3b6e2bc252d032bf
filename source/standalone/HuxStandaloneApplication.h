#pragma once

#include "HuxStandalonePluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce::galdren_standalone
{
/** The standalone program: its settings file, the plug-in holder and the main window. */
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

private:
    ApplicationProperties appProperties;
    std::unique_ptr<HuxStandalonePluginHolder> pluginHolder;
    std::unique_ptr<DocumentWindow> mainWindow;
};
} // namespace juce::galdren_standalone
