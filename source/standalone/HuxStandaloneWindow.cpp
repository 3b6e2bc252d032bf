/*
 * Builds the main window around the plug-in holder and keeps its place, size and keyboard focus in
 * order. It also runs the choice of recordings folder and the start of a take.
 * restoreWindowPosition and getDesktopScreenAreas choose where the window opens from the saved
 * coordinates, and the destructor saves them back. The constructor installs DecoratorConstrainer,
 * which sizes the editor's area by taking off the native frame, the content border and the banner
 * height; tellMinimumSize reports the matching minimum again after each placement, move, resize
 * and show. Folder and recording steps chain through callbacks holding SafePointers, so an answer
 * that comes after the window is deleted is dropped.
 */
#include "HuxStandaloneWindow.h"

#include "StandaloneBanner.h"
#include "StandaloneSettingsKeys.h"
#include "WindowFirstFrame.h"
#include "WindowSizeHints.h"

namespace juce::galdren_standalone
{
namespace
{
// Sentinel returned by getIntValue when a key is missing; a saved coordinate that happens to equal
// it is read as unset too, and the window is centred.
constexpr int unsetPosition = -100;
} // namespace

Rectangle<int> restoreWindowPosition (const PropertySet* settings, int width, int height, const Array<ScreenArea>& displays)
{
    // With no display there is nothing to fit into, so the window keeps its size at the origin.
    if (displays.isEmpty())
        return { 0, 0, width, height };

    // A null settings object counts as no saved position.
    const auto x = settings != nullptr ? settings->getIntValue (settingsKeys::windowX, unsetPosition) : unsetPosition;
    const auto y = settings != nullptr ? settings->getIntValue (settingsKeys::windowY, unsetPosition) : unsetPosition;

    // Both coordinates must be saved; one alone falls through to centring.
    if (x != unsetPosition && y != unsetPosition)
    {
        const Rectangle<int> wanted (x, y, width, height);
        auto limits = displays.getFirst().user;
        // Starting below zero lets a window that overlaps no display still pick one: every zero
        // overlap passes the >= test, so the last display wins in that case.
        auto largest = -1;

        // The display holding most of the window (the later one on a tie).
        for (const auto& display : displays)
        {
            const auto overlap = display.total.getIntersection (wanted);
            // Example: a 400x300 window at x 1800, over displays spanning 0..1920 and 1920..3840,
            // overlaps them by 120x300 and 280x300, so the second display's user area limits it.
            if (overlap.getWidth() * overlap.getHeight() >= largest)
            {
                largest = overlap.getWidth() * overlap.getHeight();
                limits = display.user;
            }
        }

        // Clamps the left edge into [left, right - width]; jmax keeps the upper bound at least the
        // lower, so a window wider than the area sits at its left edge. Example: area x 0..1920,
        // width 800, saved x 1500 gives jlimit (0, 1120, 1500) = 1120.
        return { jlimit (limits.getX(), jmax (limits.getX(), limits.getRight() - width), x),
                 jlimit (limits.getY(), jmax (limits.getY(), limits.getBottom() - height), y),
                 width,
                 height };
    }

    // No saved position: centre on the first area, which getDesktopScreenAreas makes the primary
    // display.
    const auto main = displays.getFirst().user;
    return { main.getCentreX() - width / 2, main.getCentreY() - height / 2, width, height };
}

Array<ScreenArea> getDesktopScreenAreas()
{
    Array<ScreenArea> areas;
    const auto& displays = Desktop::getInstance().getDisplays();

    // The primary display goes first because restoreWindowPosition treats the first area as the
    // main one and as its starting limit.
    if (auto* main = displays.getPrimaryDisplay())
        areas.add ({ main->totalArea, main->userArea });

    // The others follow in the desktop's own order; the display flagged as main is skipped, having
    // been added above.
    for (const auto& display : displays.displays)
        if (! display.isMain)
            areas.add ({ display.totalArea, display.userArea });

    return areas;
}

//==============================================================================
HuxStandaloneWindow::HuxStandaloneWindow (const String& title, Colour backgroundColour, std::unique_ptr<HuxStandalonePluginHolder> holder)
    : DocumentWindow (title, backgroundColour, DocumentWindow::minimiseButton | DocumentWindow::closeButton, false),
      pluginHolder (std::move (holder))
{
    // Off the desktop until it has its content, size and place: JUCE shows a native window that
    // it recreates (for the title bar, the constrainer or resizability), and a window manager
    // may keep the size and place a window had when it was first shown.
    launchFolderChooser = [this] (const File& start, std::function<void (const File&)> answer) { openNativeFolderChooser (start, std::move (answer)); };

    // Set before the content and the restored bounds, so setBoundsConstrained below already goes
    // through DecoratorConstrainer.
    setConstrainer (&decoratorConstrainer);
    setUsingNativeTitleBar (true);
    // true resizes the window to fit the content, so getWidth and getHeight below are the
    // content's size plus the window's border.
    setContentOwned (new StandaloneContent (*this), true);

    // The size comes from the content; only the position is restored, then passed through the
    // constrainer.
    setBoundsConstrained (restoreWindowPosition (pluginHolder->settings, getWidth(), getHeight(), getDesktopScreenAreas()));

    // Resizability follows the editor's; false keeps the corner resizer off, so the native frame
    // does the resizing.
    if (auto* editor = pluginHolder->processor->getActiveEditor())
        setResizable (editor->isResizable(), false);

    // Calls this class's override, so the minimum size is reported as soon as the peer exists.
    addToDesktop();

    // Both recorder callbacks hold a SafePointer, so a report that arrives after the window is
    // deleted does nothing.
    pluginHolder->recorder.onRecordingError = [window = SafePointer<HuxStandaloneWindow> (this)] (const String& text) {
        if (window != nullptr)
            window->showWarningMessage ("Recording error", text);
    };
    pluginHolder->recorder.onRecordingFinished = [window = SafePointer<HuxStandaloneWindow> (this)] (int takeNumber) {
        if (window != nullptr)
            window->getContent().getBanner().showRecordingSaved (takeNumber);
    };
}

HuxStandaloneWindow::~HuxStandaloneWindow()
{
    // Only the position is stored; the size comes from the content at the next start.
    if (auto* settings = pluginHolder->settings)
    {
        settings->setValue (settingsKeys::windowX, getX());
        settings->setValue (settingsKeys::windowY, getY());
    }

    // Teardown order: the audio settings are closed and playback stopped while the content and the
    // holder still exist, and the content is cleared before the holder is reset.
    getContent().closeAudioSettings();
    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder.reset();
}

void HuxStandaloneWindow::focusGained (FocusChangeType)
{
    // A modal window over this one (the recordings folder chooser) keeps the keys; the content
    // keeps them in a dialog of its own.
    if (isCurrentlyBlockedByAnotherModalComponent())
        return;

    // The content is gone while the window closes.
    if (auto* content = dynamic_cast<StandaloneContent*> (getContentComponent()))
        content->focusFrontPart();
}

StandaloneContent& HuxStandaloneWindow::getContent() const
{
    // Valid only while the content exists; code that may run during teardown uses a dynamic_cast
    // check instead, as focusGained and tellMinimumSize do.
    return *static_cast<StandaloneContent*> (getContentComponent());
}

void HuxStandaloneWindow::addToDesktop (int windowStyleFlags, void* nativeWindowToAttachTo)
{
    DocumentWindow::addToDesktop (windowStyleFlags, nativeWindowToAttachTo);
    // The peer has just been created, so the isOnDesktop check in tellMinimumSize now passes.
    tellMinimumSize();
}

void HuxStandaloneWindow::visibilityChanged()
{
    // JUCE's Linux window places itself once more, at the size it has, when it first paints:
    // that paint comes now, before the window is mapped, and the hints follow it. The window
    // appears with its first frame painted. All of it precedes the base class, whose bringing
    // the window to the front maps it.
    if (auto* peer = getPeer(); peer != nullptr && isVisible())
    {
        peer->performAnyPendingRepaintsNow();
        tellMinimumSize();
        showFirstFrameAsBackground (*this);
    }

    DocumentWindow::visibilityChanged();
}

void HuxStandaloneWindow::moved()
{
    DocumentWindow::moved();
    tellMinimumSize();
}

void HuxStandaloneWindow::resized()
{
    DocumentWindow::resized();
    tellMinimumSize();
}

void HuxStandaloneWindow::tellMinimumSize()
{
    // Without a peer there is no native window to give size hints to.
    if (! isOnDesktop())
        return;

    // The content is gone while the window closes.
    if (auto* content = dynamic_cast<StandaloneContent*> (getContentComponent()))
    {
        const auto border = getContentComponentBorder();
        const auto whole = content->getWholeSize();
        // Example: content whose whole size is 800x600, with a border of 2 left, 2 right, 30 top
        // and 2 bottom, gives a minimum window of 804x632.
        setMinimumWindowSize (*this, { whole.x + border.getLeftAndRight(), whole.y + border.getTopAndBottom() });
    }
}

void HuxStandaloneWindow::closeButtonPressed()
{
    // quit() only asks the application to end, so the state is saved first, while the holder and
    // its settings are all in place.
    pluginHolder->saveStateForQuit();
    JUCEApplication::quit();
}

BorderSize<int> HuxStandaloneWindow::getAdditionalBorder()
{
    // Stays zero when there is no peer yet or the peer reports no frame size.
    BorderSize<int> frame;
    if (auto* peer = getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;

    // Adds the content border, then the banner's height on top, to give the full distance between
    // the window's outer bounds and the editor.
    return frame.addedTo (getContentComponentBorder()).addedTo (BorderSize<int> (StandaloneContent::Banner::height, 0, 0, 0));
}

void HuxStandaloneWindow::DecoratorConstrainer::checkBounds (Rectangle<int>& bounds,
                                                             const Rectangle<int>& previousBounds,
                                                             const Rectangle<int>& limits,
                                                             bool isStretchingTop,
                                                             bool isStretchingLeft,
                                                             bool isStretchingBottom,
                                                             bool isStretchingRight)
{
    auto* content = dynamic_cast<StandaloneContent*> (window.getContentComponent());
    auto* editorConstrainer = content != nullptr ? content->getEditorConstrainer() : nullptr;

    // With no content (while closing) or an editor without a constrainer, the base class's limits
    // apply unchanged.
    if (editorConstrainer == nullptr)
    {
        ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft, isStretchingBottom, isStretchingRight);
        return;
    }

    // Maps the request to the editor's area, lets the editor's constrainer adjust it, then maps it
    // back. Example: a 1000x800 request with a border of 70 on top and 0 elsewhere gives the
    // editor 1000x730; if the editor snaps that to 960x720, the window becomes 960x790.
    const auto border = window.getAdditionalBorder();
    const auto requested = bounds;

    border.subtractFrom (bounds);
    editorConstrainer->checkBounds (bounds, border.subtractedFrom (previousBounds), limits, isStretchingTop, isStretchingLeft, isStretchingBottom, isStretchingRight);
    border.addTo (bounds);
    // Only the size is taken from the editor's result; the requested top-left is kept.
    bounds = bounds.withPosition (requested.getPosition());

    // The edge opposite the one being dragged stays put: dragging the top keeps the old bottom, so
    // a height the editor cut moves the top edge down rather than the bottom edge up.
    if (isStretchingTop && ! isStretchingBottom)
        bounds = bounds.withBottomY (previousBounds.getBottom());
    if (! isStretchingTop && isStretchingBottom)
        bounds = bounds.withY (previousBounds.getY());
    if (isStretchingLeft && ! isStretchingRight)
        bounds = bounds.withRightX (previousBounds.getRight());
    if (! isStretchingLeft && isStretchingRight)
        bounds = bounds.withX (previousBounds.getX());
}

//==============================================================================
File HuxStandaloneWindow::getRecordingsFolder() const
{
    const auto path = pluginHolder->settings != nullptr ? pluginHolder->settings->getValue (settingsKeys::recordingsFolderPath) : String();
    // An empty or relative stored path gives File(), which callers read as no folder; a missing
    // settings object does the same.
    return File::isAbsolutePath (path) ? File (path) : File();
}

bool HuxStandaloneWindow::hasValidRecordingsFolder() const
{
    // A saved path counts only while it names an existing directory.
    return getRecordingsFolder().isDirectory();
}

void HuxStandaloneWindow::chooseRecordingsFolder (std::function<void (bool)> callback, bool firstRun)
{
    auto start = getRecordingsFolder();
    // Nothing usable is saved, so the chooser starts in a Recordings folder under the user's
    // Documents; a saved folder that no longer exists is made again before the chooser opens.
    if (start == File())
        start = File::getSpecialLocation (File::userDocumentsDirectory).getChildFile ("GALDREN").getChildFile ("Recordings");
    if (! start.exists())
        start.createDirectory();

    // If the window is deleted before the answer comes, the SafePointer is null and the callback
    // is never called.
    launchFolderChooser (start, [window = SafePointer<HuxStandaloneWindow> (this), callback = std::move (callback), firstRun] (const File& chosen) {
        if (window != nullptr)
            window->handleRecordingsFolderChosen (chosen, callback, firstRun);
    });
}

void HuxStandaloneWindow::openNativeFolderChooser (const File& startFolder, std::function<void (const File&)> answer)
{
    // JUCE's own chooser (Debian's desktops may lack zenity and kdialog), inside this window: as a
    // window of its own it could leave its picture over the editor when it closed.
    folderChooser = std::make_unique<FileChooser> ("Choose GALDREN recordings folder", startFolder, String(), false, false, getContentComponent());
    // Without canSelectFiles, only folders can be picked.
    folderChooser->launchAsync (FileBrowserComponent::openMode | FileBrowserComponent::canSelectDirectories,
                                [answer = std::move (answer), window = SafePointer<HuxStandaloneWindow> (this)] (const FileChooser& chooser) {
                                    // The keys had gone with the chooser: once it is gone they go back to the front part.
                                    MessageManager::callAsync ([window] {
                                        // Runs as a later message, after the chooser's own
                                        // teardown, and is skipped while another modal window
                                        // holds the keys.
                                        if (window != nullptr && ! window->isCurrentlyBlockedByAnotherModalComponent())
                                            window->getContent().focusFrontPart();
                                    });
                                    // getResult is File() when the chooser was cancelled.
                                    answer (chooser.getResult());
                                });
}

void HuxStandaloneWindow::handleRecordingsFolderChosen (const File& chosen, const std::function<void (bool)>& callback, bool firstRun)
{
    auto* settings = pluginHolder->settings;
    // The prompt counts as done whatever the answer, so a cancel on the first run is also
    // remembered.
    if (settings != nullptr)
        settings->setValue (settingsKeys::recordingsFolderPrompted, true);

    auto accepted = false;
    // File() means the chooser was cancelled: nothing is stored.
    if (chosen != File())
    {
        // A chosen path that does not exist yet is made; it is accepted only if it is a directory
        // afterwards and there is a settings object to store it in.
        if (! chosen.exists())
            chosen.createDirectory();

        if (chosen.isDirectory() && settings != nullptr)
        {
            settings->setValue (settingsKeys::recordingsFolderPath, chosen.getFullPathName());
            accepted = true;
        }
    }

    // Cases: accepted calls back with true; a refusal or cancel on the first run calls nothing; a
    // refusal at any other time calls back with false.
    if (callback != nullptr && (accepted || ! firstRun))
        callback (accepted);
}

void HuxStandaloneWindow::startRecordingFromUi (bool shouldStart)
{
    // A false, as from chooseFolderAndRecord when no folder was set, does nothing, which ends the
    // retry chain.
    if (! shouldStart)
        return;

    auto folderUnusable = false;
    // An empty error means the take started; folderUnusable tells whether the folder was the cause
    // of a refusal.
    const auto error = pluginHolder->recorder.startRecording (getRecordingsFolder(), &folderUnusable);

    if (error.isEmpty())
        return;

    if (! folderUnusable)
    {
        showWarningMessage ("Recording error", error);
        return;
    }

    // The action passed to ask opens the chooser, and a folder that gets set leads to a new
    // attempt; this can repeat until a take starts or no folder is set.
    messageBox.ask ("Recording error", error + "\n\nChoose another recordings folder?", [window = SafePointer<HuxStandaloneWindow> (this)] {
        if (window != nullptr)
            window->chooseFolderAndRecord();
    });
}

void HuxStandaloneWindow::chooseFolderAndRecord()
{
    // firstRun is false so that a cancel still reaches startRecordingFromUi, with false.
    chooseRecordingsFolder ([window = SafePointer<HuxStandaloneWindow> (this)] (bool chosen) {
        if (window != nullptr)
            window->startRecordingFromUi (chosen);
    },
                            false);
}

void HuxStandaloneWindow::showWarningMessage (const String& title, const String& text)
{
    // Every warning goes through the one messageBox, which was built on this window.
    messageBox.show (title, text);
}
} // namespace juce::galdren_standalone
