#pragma once

#include "HuxStandalonePluginHolder.h"
#include "StandaloneAlert.h"
#include "StandaloneContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce::galdren_standalone
{
/** A display's whole area and the part of it that windows may use. */
struct ScreenArea
{
    Rectangle<int> total, user;
};

/** Where the main window opens: at the saved "windowX"/"windowY" (-100 = unset), kept inside the
    user area of the display that holds most of it; otherwise centred on the main display (the
    first area). At (0, 0) without any display. */
Rectangle<int> restoreWindowPosition (const PropertySet* settings, int width, int height, const Array<ScreenArea>& displays);

/** The displays of the desktop, the main one first. */
Array<ScreenArea> getDesktopScreenAreas();

/** The main window: native title bar with minimise and close, the banner and the editor as its
    content, the recordings folder and the alerts. Owns the plug-in holder. Message thread. */
class HuxStandaloneWindow : public DocumentWindow
{
public:
    HuxStandaloneWindow (const String& title, Colour backgroundColour, std::unique_ptr<HuxStandalonePluginHolder>);
    ~HuxStandaloneWindow() override;

    void closeButtonPressed() override;

    /** Each also tells the window manager again the smallest size that shows every control
        (WindowSizeHints): JUCE replaces that when it places the window. */
    using DocumentWindow::addToDesktop;
    void addToDesktop (int windowStyleFlags, void* nativeWindowToAttachTo = nullptr) override;
    void moved() override;
    void resized() override;
    void visibilityChanged() override;

    /** The window passes the keyboard focus on to its content's front part (a dialog over it,
        the open settings, or the editor): keys that stopped at the window would reach nothing. A
        modal window over this one keeps them. */
    void focusGained (FocusChangeType) override;

    StandaloneContent& getContent() const;

    File getRecordingsFolder() const;
    bool hasValidRecordingsFolder() const;

    /** Asks for the recordings folder, starting in the current one (else Documents/GALDREN/
        Recordings, created first). The first-run form calls back only when a folder was set. */
    void chooseRecordingsFolder (std::function<void (bool chosen)> callback, bool firstRun);
    void handleRecordingsFolderChosen (const File& chosen, const std::function<void (bool)>& callback, bool firstRun);

    /** Starts a take into the recordings folder; a refusal is shown as a "Recording error", and
        when the folder was the trouble the player is offered to choose another one. */
    void startRecordingFromUi (bool shouldStart);

    /** Asks for the recordings folder, then starts a take when one was chosen. */
    void chooseFolderAndRecord();

    void showWarningMessage (const String& title, const String& text);

    /** Opens the folder chooser; tests replace it to answer without a dialog. The answer is the
        chosen folder, or File() when cancelled. */
    std::function<void (const File& startFolder, std::function<void (const File&)> answer)> launchFolderChooser;

    std::unique_ptr<HuxStandalonePluginHolder> pluginHolder;
    StandaloneAlert messageBox { *this };

private:
    /** Keeps window sizes valid for the editor: its constrainer sees the editor's area, without
        the native frame, the window's border and the banner. */
    struct DecoratorConstrainer : public ComponentBoundsConstrainer
    {
        explicit DecoratorConstrainer (HuxStandaloneWindow& w) : window (w) {}

        void checkBounds (Rectangle<int>& bounds, const Rectangle<int>& previousBounds, const Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) override;

        HuxStandaloneWindow& window;
    };

    BorderSize<int> getAdditionalBorder();
    void tellMinimumSize();
    void openNativeFolderChooser (const File& startFolder, std::function<void (const File&)> answer);

    DecoratorConstrainer decoratorConstrainer { *this };
    std::unique_ptr<FileChooser> folderChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HuxStandaloneWindow)
};
} // namespace juce::galdren_standalone
