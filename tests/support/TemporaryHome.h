#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** Points HOME (and so JUCE's user application data folder, $HOME/.config on Linux) at a fresh
    temporary folder for the life of the object, so that tests never write into the real one. */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const char* home = std::getenv ("HOME"))
            previousHome = home;

        folder.getFile().createDirectory();
        setenv ("HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (previousHome.isNotEmpty())
            setenv ("HOME", previousHome.toRawUTF8(), 1);
        else
            unsetenv ("HOME");

        folder.getFile().deleteRecursively();
    }

    juce::File getFolder() const { return folder.getFile(); }

private:
    juce::String previousHome;
    juce::TemporaryFile folder;
};
