/*
 * Implements the preset controller by joining a catalogue scan, the provider's load, save and
 * delete calls, the bar with its flash overlay, and a popup shown in a call-out box. A scan fills
 * the catalogue, and `currentId` is then checked against it. Every successful load goes through
 * `tryLoadPreset`, which sets the current id, updates the bar, flashes it and runs the hooks. The
 * popup's rows come from the catalogue, and its actions reach the controller through a weak
 * reference; a timer watches the box and deletes it once it hides itself. Save and delete are
 * chains of modal dialogs that end in `reloadList` followed by `selectPreset`.
 */
#include "presets/PresetController.h"

#include "presets/ModalDialogs.h"
#include "presets/PopupCallOut.h"
#include "presets/PresetBar.h"
#include "presets/PresetFlashOverlay.h"
#include "presets/PresetNames.h"
#include "presets/PresetPopup.h"
#include "ui/lookandfeel/UiClock.h"

#include <algorithm>

namespace huxDSP::presets
{
namespace
{
// Interval of the timer that watches whether the popup box still shows, about 30 checks a second.
constexpr int popupWatchMs = 33;
// Pixels between the bar's bottom edge and the popup's top edge.
constexpr int popupGapBelowBar = 6;
// Length of the popup box's fade-in, in milliseconds.
constexpr int popupFadeInMs = 150;

const juce::String bulletSeparator (juce::CharPointer_UTF8 (" \xe2\x80\xa2 "));

// Calls a hook only when it is set, so any empty member of `Callbacks` is skipped.
template <typename... Args>
void run (const std::function<void (Args...)>& hook, Args&&... args)
{
    if (hook)
        hook (std::forward<Args> (args)...);
}

// Overload for the hooks that take no arguments.
void run (const std::function<void()>& hook)
{
    if (hook)
        hook();
}

} // namespace

// The look-and-feel is set on the host before the bar is added, so the bar inherits it. The
// overlay is added hidden (`addChildComponent`). `reloadList` comes last because `refreshDisplay`
// needs the bar.
Controller::Controller (Provider& storeProvider, juce::Component& hostComponent, const Style& initialStyle, const Options& initialOptions)
    : provider (storeProvider), host (hostComponent), style (initialStyle), options (initialOptions)
{
    lookAndFeel = std::make_unique<HuxGlobalLNF>();
    host.setLookAndFeel (lookAndFeel.get());

    bar = std::make_unique<Bar> (*this);
    bar->applyStyle (style);
    host.addAndMakeVisible (*bar);

    flashOverlay = std::make_unique<FlashOverlay>();
    bar->addChildComponent (*flashOverlay);

    reloadList();
}

Controller::Controller (Provider& storeProvider, juce::Component& hostComponent, const Style& initialStyle)
    : Controller (storeProvider, hostComponent, initialStyle, Options{})
{
}

Controller::~Controller()
{
    // Stopping the timer first keeps `timerCallback` from running while members are being
    // destroyed.
    stopTimer();
    deletePopup();

    // The host's look-and-feel is cleared only if it is still this one, so a look-and-feel set
    // later by someone else is kept.
    if (&host.getLookAndFeel() == lookAndFeel.get())
        host.setLookAndFeel (nullptr);

    flashOverlay.reset();
    bar.reset();
}

void Controller::setCallbacks (Callbacks newCallbacks)
{
    callbacks = std::move (newCallbacks);
}

bool Controller::isFactory (const juce::String& id) const
{
    return options.isFactoryOverride ? options.isFactoryOverride (id) : provider.isFactoryPreset (id);
}

//==============================================================================
void Controller::reloadList()
{
    scanPresets();
    refreshDisplay();
}

void Controller::scanPresets()
{
    catalogue.scan (provider.getPresetRootFolder(), options.fileExtension, options.idSeparator, [this] (const juce::String& id) { return isFactory (id); });

    // A current id that is no longer listed falls back to the first entry. `front()` needs a
    // non-empty order, which `scan` is documented to always leave.
    if (catalogue.indexOf (currentId) < 0)
        currentId = catalogue.navigationOrder.front().id;
}

void Controller::setCurrentPreset (const juce::String& id, bool isModified)
{
    // The id is trimmed, so a blank that ends a listed name is lost here; `indexOf` still finds
    // the entry through its trimmed match.
    currentId = id.trim();
    modified = isModified;
    refreshDisplay();
}

void Controller::refreshDisplay()
{
    if (bar == nullptr)
        return;

    bar->displayButton.setButtonText (displayNameFor (currentId) + (modified ? " *" : ""));
    // The tooltip shows the raw id, folder included, even when the label omits it.
    bar->displayButton.setTooltip (currentId);
    bar->displayButton.repaint();
}

juce::Result Controller::tryLoadPreset (const juce::String& id)
{
    // A missing file fails before `beforeLoad`, so that hook runs only when a load is actually
    // attempted.
    if (id.isEmpty() || ! provider.getFileForPreset (id).existsAsFile())
        return juce::Result::fail ("it is not there");

    run (callbacks.beforeLoad, id);

    // On failure the provider's result is returned as is: the current id, the modified mark and
    // the bar are left unchanged, although `beforeLoad` has already run.
    if (const auto loaded = provider.loadPreset (id); loaded.failed())
        return loaded;

    currentId = id;
    modified = false;
    refreshDisplay();
    showFlash();
    run (callbacks.afterLoad, id);
    return juce::Result::ok();
}

juce::String Controller::idAsListed (const juce::String& id) const
{
    const auto index = catalogue.indexOf (id);
    // Example: with "User/Pad " listed, "User/Pad " is kept as given; with only "User/Pad" listed,
    // the trim match finds the entry and "User/Pad" is returned.
    return index >= 0 && catalogue.navigationOrder[(size_t) index].id == id ? id : id.trim();
}

void Controller::selectPreset (const juce::String& requested)
{
    const auto id = idAsListed (requested);

    if (id.isEmpty())
        return;

    // Loads the id as the list spells it, so a name that really ends in a blank still finds its
    // file.
    const auto loaded = tryLoadPreset (id);

    if (loaded.wasOk())
        return;

    // A file that is there but cannot be read: the sound stays, and the player hears why.
    if (const auto file = provider.getFileForPreset (id); file.existsAsFile())
    {
        const auto message = quoteName (file.getFileName()) + " could not be read: " + loaded.getErrorMessage() + ".\n\nThe sound stays as it was.";
        showOk (dialogs, "Load Failed", message, {});
        return;
    }

    // Where the file system tells case apart, "factory/default" is not "Factory/Default".
    for (const juce::String fallback : { "Factory/Default", "Default" })
        if (id != fallback && tryLoadPreset (fallback))
            return;

    // A copy, so an `afterLoad` hook that reloads the list cannot invalidate this loop. Fallbacks
    // are tried only when the requested file is missing.
    const auto listed = catalogue.navigationOrder;

    for (const auto& entry : listed)
        if (tryLoadPreset (entry.id))
            return;
}

void Controller::previousPreset()
{
    stepPreset (-1);
}

void Controller::nextPreset()
{
    stepPreset (1);
}

void Controller::stepPreset (int delta)
{
    // Copied for the same reason as in `selectPreset`: hooks run inside `tryLoadPreset` may
    // rescan.
    const auto order = catalogue.navigationOrder;
    const auto n = (int) order.size();

    if (n == 0)
        return;

    // Presets that cannot be loaded are stepped over; when none can, the sound stays.
    const auto listed = catalogue.indexOf (currentId);
    const auto from = juce::jmax (0, listed);
    // A listed current preset is not retried, so there are n-1 tries, or one when it is the only
    // entry. An unlisted one starts from index 0 and tries all n, reaching index 0 last.
    const auto tries = listed >= 0 ? juce::jmax (1, n - 1) : n;

    for (int step = 1; step <= tries; ++step)
        if (tryLoadPreset (order[(size_t) (((from + step * delta) % n + n) % n)].id))
            return;
}

void Controller::showFlash()
{
    if (callbacks.flashOverride)
    {
        callbacks.flashOverride (*bar);
        return;
    }

    // The overlay is re-parented if something else took it from the bar.
    if (flashOverlay->getParentComponent() != bar.get())
        bar->addChildComponent (*flashOverlay);

    bar->setOverlay (flashOverlay.get());
    flashOverlay->toFront (false);
    flashOverlay->start (style);
}

//==============================================================================
void Controller::showPresetPopup()
{
    const auto now = UiClock::nowMs();

    // A call inside the window set by `closePresetPopup` does nothing, so the click that closed
    // the popup cannot reopen it. The first call after the window clears the stamp.
    if (popupReopenTime.has_value() && UiClock::elapsedMs (now, *popupReopenTime) > 0)
        return;

    popupReopenTime.reset();

    if (isPopupShowing())
    {
        closePresetPopup();
        return;
    }

    openPresetPopup();
}

void Controller::openPresetPopup()
{
    // Rescans first, so the popup shows presets added or removed on disk since the last scan.
    scanPresets();
    auto rows = buildPopupRows();
    const auto numRows = (int) rows.size();

    juce::WeakReference<Controller> weakThis (this);
    // Wraps a member function so that a popup action arriving after the controller is gone does
    // nothing.
    const auto later = [weakThis] (void (Controller::*action)()) {
        return [weakThis, action] {
            if (auto* controller = weakThis.get())
                (controller->*action)();
        };
    };
    // When the hook is unset at open time, the popup receives an empty function. When it is set,
    // the hook is looked up again at call time.
    const auto hook = [weakThis] (std::function<void()> Callbacks::*member) -> std::function<void()> {
        if (weakThis == nullptr || ! (weakThis->callbacks.*member))
            return {};
        return [weakThis, member] {
            if (auto* controller = weakThis.get())
                run (controller->callbacks.*member);
        };
    };

    // Any earlier box and popup are deleted before the new ones are made.
    deletePopup();
    popup = std::make_unique<Popup> (
        *this,
        style,
        std::move (rows),
        [weakThis] (const juce::String& id) {
            if (auto* controller = weakThis.get())
                controller->selectPreset (id);
        },
        later (&Controller::showSaveDialog),
        later (&Controller::deleteCurrentPreset),
        hook (&Callbacks::selectUserIrs),
        hook (&Callbacks::reloadDefaultIrs));

    popup->deleteEnabled = ! isFactory (currentId);
    // Example: rowHeight 28 with 20 rows is capped at 15 rows, giving 28*15+8 = 428; with 5 rows
    // it is 148.
    popup->setSize (bar->getWidth(), style.rowHeight * juce::jmin (style.maxVisibleRows, numRows) + 8);

    popupBox = std::make_unique<juce::CallOutBox> (*popup, bar->getBounds(), &host);
    auto& box = *popupBox;
    box.setLookAndFeel (&getPresetPopupCalloutLookAndFeel());
    box.setArrowSize (0.0f);
    box.updatePosition (bar->getBounds(), host.getLocalBounds()); // sized again without the default border

    // The box places itself on its target when it is created: put it under the bar, now and
    // once more after it has settled.
    const auto topLeft = bar->getBounds().getBottomLeft().translated (0, popupGapBelowBar);
    box.setTopLeftPosition (topLeft);
    juce::Component::SafePointer<juce::CallOutBox> safeBox (&box);
    juce::Timer::callAfterDelay (1, [safeBox, topLeft] {
        if (auto* b = safeBox.getComponent())
            b->setTopLeftPosition (topLeft);
    });

    // The last argument is false because the box must not delete itself: `popupBox` owns it, and a
    // self-deletion would leave the pointer dangling.
    box.enterModalState (true, nullptr, false);
    // Starts fully transparent so the animator's fade-in begins from nothing.
    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, popupFadeInMs);

    run (callbacks.popupOpened);
    startTimer (popupWatchMs);
}

void Controller::closePresetPopup()
{
    stopTimer();

    deletePopup();
    // `jmax` stops a negative delay from moving the stamp back. Example: now 1000 with a delay of
    // 220 gives 1220.
    popupReopenTime = UiClock::nowMs() + (juce::uint32) juce::jmax (0, style.popupReopenDelayMs);
    run (callbacks.popupClosed);
}

void Controller::timerCallback()
{
    // The box hides itself when dismissed. This watch notices that, deletes it, and reports the
    // close without setting a reopen delay.
    if (isPopupShowing())
        return;

    stopTimer();
    deletePopup();
    run (callbacks.popupClosed);
}

bool Controller::isPopupShowing() const noexcept
{
    return popupBox != nullptr && popupBox->isVisible();
}

void Controller::deletePopup()
{
    // The box goes before the popup it shows as content, so it never holds a deleted child.
    popupBox.reset();
    popup.reset();
}

std::vector<Controller::PopupRow> Controller::buildPopupRows() const
{
    std::vector<PopupRow> rows;

    if (catalogue.problem.isNotEmpty())
        rows.push_back ({ PopupRow::notice, {}, catalogue.problem, false });

    // One entry at most is ticked: the one previous and next step from.
    const auto currentIndex = catalogue.indexOf (currentId);
    // The tick uses the listed entry's id, so a current id that lost a blank or differs in case
    // still ticks exactly one row.
    const auto currentEntryId = currentIndex >= 0 ? catalogue.navigationOrder[(size_t) currentIndex].id : juce::String();
    const auto addEntry = [this, &rows, &currentEntryId] (const Entry& entry) {
        rows.push_back ({ PopupRow::presetEntry, entry.id, popupRowLabel (entry), entry.id == currentEntryId });
    };

    // In the order previous and next step through. A section holds every folder whose name
    // matches ignoring case: a case-sensitive file system may hold both "User" and "user".
    const auto addSection = [&] (const juce::String& folder, bool withUngroupedFactory, bool withUngroupedOther) {
        // The header's id is the folder key used by `expandedFolders`; its label is upper case.
        rows.push_back ({ PopupRow::folderHeader, folder, folder.toUpperCase(), false });

        // Ungrouped factory presets lead the Factory section; ungrouped other presets close the
        // User section.
        for (const auto& entry : catalogue.ungroupedEntries)
            if (entry.isFactory && withUngroupedFactory)
                addEntry (entry);

        for (const auto& entry : catalogue.entriesOfFolder (folder))
            addEntry (entry);

        for (const auto& entry : catalogue.ungroupedEntries)
            if (! entry.isFactory && withUngroupedOther)
                addEntry (entry);
    };

    const auto hasUngroupedFactory = std::any_of (catalogue.ungroupedEntries.begin(), catalogue.ungroupedEntries.end(), [] (const Entry& e) { return e.isFactory; });
    const auto folders = catalogue.getFolderOrder();

    if (catalogue.findGroup ("Factory") != nullptr || hasUngroupedFactory)
        addSection (folders.isEmpty() || ! folders[0].equalsIgnoreCase ("Factory") ? juce::String ("Factory") : folders[0], true, false);

    for (const auto& folder : folders)
        if (! folder.equalsIgnoreCase ("Factory"))
            addSection (folder, false, false);

    // The User section is always added, so its header shows even when it holds no presets.
    addSection ("User", false, true);

    // Save and delete rows always appear; the IR rows appear only when their hooks are set.
    rows.push_back ({ PopupRow::separator, {}, {}, false });
    rows.push_back ({ PopupRow::saveCommand, {}, "Save Preset", false });
    rows.push_back ({ PopupRow::deleteCommand, {}, "Delete Current Preset", false });

    if (callbacks.selectUserIrs)
        rows.push_back ({ PopupRow::selectUserIrsCommand, {}, "Select User IRs", false });

    if (callbacks.reloadDefaultIrs)
        rows.push_back ({ PopupRow::reloadDefaultIrsCommand, {}, "Reload Default IRs", false });

    return rows;
}

//==============================================================================
juce::String Controller::nameOf (const juce::String& id) const
{
    // The last separator wins. "A/B/C" gives "C"; with an empty separator the whole id is
    // returned.
    return id.contains (options.idSeparator) && options.idSeparator.isNotEmpty() ? id.fromLastOccurrenceOf (options.idSeparator, false, false) : id;
}

juce::String Controller::folderOf (const juce::String& id) const
{
    // An id that `splitPresetId` cannot split counts as a User preset.
    if (const auto parts = splitPresetId (id, options.idSeparator))
        return parts->folder;

    return "User";
}

juce::String Controller::displayNameFor (const juce::String& id) const
{
    const auto parts = splitPresetId (id, options.idSeparator);
    const auto name = parts.has_value() ? parts->name : id;
    // Example: with "Factory/Lead" and "User/lead" both listed, the count for "Lead" is 2, so the
    // label is the folder, the bullet separator and then the name.
    return catalogue.countNamed (name) >= 2 ? folderOf (id) + bulletSeparator + name : name;
}

juce::String Controller::popupRowLabel (const Entry& entry) const
{
    const auto name = nameOf (entry.id);

    if (catalogue.countNamed (name) < 2)
        return entry.name;

    // The folder is taken up to the first separator, while `nameOf` uses the last one. A separator
    // at position 0 means no folder, so the label falls back to Factory or User according to the
    // entry's flag.
    const auto separatorAt = options.idSeparator.isEmpty() ? -1 : entry.id.indexOf (options.idSeparator);
    const auto folder = separatorAt > 0 ? entry.id.substring (0, separatorAt) : juce::String (entry.isFactory ? "Factory" : "User");
    return folder + bulletSeparator + name;
}

//==============================================================================
void Controller::showSaveDialog()
{
    juce::String defaultText ("My Preset");

    // The current name is offered only for a non-factory preset in a User folder (in any case).
    if (! isFactory (currentId))
        if (const auto parts = splitPresetId (currentId, options.idSeparator); parts.has_value() && parts->folder.equalsIgnoreCase ("User"))
            defaultText = parts->name;

    // A refused name keeps the prompt open, the typed text and the keys in its field: closing
    // it would hand what the player types next to the editor's shortcuts.
    const auto advise = [] (const juce::String& text) {
        const auto check = checkTypedPresetName (text);
        // The second value is set when the check leaves no name, which makes the prompt refuse the
        // text and stay open.
        return NameAdvice { check.remark, check.name.isEmpty() };
    };
    showNamePrompt (dialogs, "Save Preset", "Enter a name for the new preset", defaultText, [this] (const juce::String& text) { savePresetAs (text); }, {}, advise);
}

void Controller::savePresetAs (const juce::String& typedName)
{
    // The typed text is cleaned again here, whatever the prompt showed.
    const auto cleaned = sanitisePresetName (typedName);

    if (cleaned.isEmpty())
        return;

    // Example: "Warm Pad" becomes id "User/Warm Pad" when the separator is "/".
    const PendingSave pending { "User" + options.idSeparator + cleaned, cleaned };

    // The folder's file system decides whether a name in another case is the same preset: one
    // that tells case apart keeps "A B" beside "a b", one that ignores it finds "a b" here.
    if (provider.getFileForPreset (pending.id).existsAsFile())
    {
        askToOverwrite (pending);
        return;
    }

    // Writes without overwrite; a file created in the meantime comes back as `alreadyExists` and
    // brings the question after all.
    saveCurrent (pending, false);
}

void Controller::askToOverwrite (const PendingSave& pending)
{
    const auto message = "A preset called \"" + pending.name + "\" already exists. Overwrite it?";
    // The pending save is captured by value because the dialog outlives this call.
    showConfirm (dialogs, "Overwrite Preset?", message, [this, pending] { saveCurrent (pending, true); }, {});
}

void Controller::saveCurrent (const PendingSave& pending, bool overwrite)
{
    const auto result = provider.savePreset (pending.id, overwrite);

    if (result.outcome == AtomicFileWriter::Result::Outcome::alreadyExists)
    {
        askToOverwrite (pending);
        return;
    }

    if (! result.wasWritten())
    {
        showOk (dialogs, "Save Failed", "Could not write the preset file.\n\n" + result.reason, {});
        return;
    }

    // Rescans before selecting, so the new file is listed and `selectPreset` finds it.
    reloadList();
    selectPreset (pending.id);
}

void Controller::deleteCurrentPreset()
{
    // The preset the list shows as current, whose id may hold blanks that the current id lost.
    const auto index = catalogue.indexOf (currentId);
    // Uses the listed id, which may keep a trailing blank that `currentId` lost to trimming, so
    // the right file is deleted.
    const auto id = index >= 0 ? catalogue.navigationOrder[(size_t) index].id : currentId;

    if (id.isEmpty())
        return;

    if (isFactory (id))
    {
        showConfirm (dialogs, "Delete Preset", "Factory presets cannot be deleted.", {}, {});
        return;
    }

    const auto message = "Are you sure you want to permanently delete\n\"" + displayNameFor (id) + "\"?";
    // The id is captured by value; the deletion happens only when the player confirms.
    showConfirm (dialogs, "Delete Preset?", message, [this, id] { deletePresetConfirmed (id); }, {});
}

void Controller::deletePresetConfirmed (const juce::String& id)
{
    if (! provider.deletePreset (id))
    {
        showOk (dialogs, "Delete Failed", "Could not delete the preset file.\n\nPlease check file permissions.", {});
        return;
    }

    reloadList();
    // If "Factory/Default" cannot be loaded, `selectPreset` moves on to its own fallbacks.
    selectPreset ("Factory/Default");
}
} // namespace huxDSP::presets
