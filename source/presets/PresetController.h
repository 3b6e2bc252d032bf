#pragma once

#include "presets/ModalDialogOwner.h"
#include "presets/PresetCatalogue.h"
#include "presets/PresetProvider.h"
#include "ui/lookandfeel/HuxGlobalLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace huxDSP::presets
{
/** Set while a preset popup exists (from its construction to its destruction); the preset bar's
    buttons show their hover look for as long as it is set. Message thread writes, painting reads. */
inline std::atomic<bool> presetPopupOpen{ false };

/** The preset browser behind the preset bar. It lists the presets one folder level below the
    store's root, keeps the current preset's id and whether it is modified (shown on the bar),
    loads presets with fallbacks, steps to the previous and next preset with wrap-around, opens
    and closes the preset popup and flashes the bar after a load. It owns the bar (a child of
    its host component), the flash overlay over the bar's display button and the look-and-feel
    it sets on the host, and keeps which popup folders are expanded from one popup to the next.

    The popup and its box are deleted with the controller; the popup's actions reach the
    controller only through a weak reference. Message thread.
*/
class Controller : private juce::Button::Listener,
                   private juce::Timer
{
public:
    /** The look of the preset bar, the preset popup and the shared menu, copied by value into
        each of them. The defaults are the values the editor and the cab selectors use. */
    struct Style
    {
        juce::Colour barFill{ 0xff383838 };
        juce::Colour barOutline{ 0x00000000 };
        float barOutlineWidth = 0.0f;          // no outline unless above 0
        float cornerRadius = 12.0f;            // of the bar and its end buttons
        juce::Colour textColour{ 0xfff2f0e9 }; // the preset name
        // Reserved: kept so that the record keeps its 23 values; nothing reads them.
        juce::Colour reservedColour1{ 0x00000000 };
        juce::Colour reservedColour2{ 0x00000000 };
        juce::Colour reservedColour3{ 0x00000000 };
        juce::Colour reservedColour4{ 0x00000000 };
        juce::Colour reservedColour5{ 0xffffffff };
        juce::Colour popupBase{ 0xff4c4c4c };       // the popups' panel colour
        juce::Colour rowSelected{ 0xff1c1c1c };     // the current or selected row
        juce::Colour rowHover{ 0xff8e8e8e };        // the row under the mouse, drawn at alpha 0xD9
        juce::Colour separatorColour{ 0xff000000 }; // the shared menu's separator, drawn at alpha 0x59
        int rowHeight = 28;
        int maxVisibleRows = 15;
        int reservedInterval = 150;
        int popupReopenDelayMs = 220;
        float flashPeakAlpha = 0.4f;
        int flashInMs = 50;
        int flashOutMs = 300;
        float reservedSize1 = 21.0f;
        float reservedSize2 = 21.0f;
    };

    /** One row of the preset popup. */
    struct PopupRow
    {
        enum Kind
        {
            folderHeader = 0,
            presetEntry = 1,
            separator = 2,
            saveCommand = 3,
            deleteCommand = 4,
            selectUserIrsCommand = 5,
            reloadDefaultIrsCommand = 6,
            notice = 7 // why the presets could not be listed; does nothing
        };

        int kind = presetEntry;
        juce::String id;    // header: the folder key; entry: the preset id
        juce::String label; // header: the folder name as shown; entry: the preset's label; notice: its sentence
        bool current = false;
    };

    using Entry = PresetEntry;

    struct Options
    {
        juce::String fileExtension{ ".hux" }; // with its dot
        juce::String idSeparator{ "/" };      // between folder and name
        /** When set, decides instead of the store which ids are factory presets. */
        std::function<bool (const juce::String& id)> isFactoryOverride;
    };

    /** Optional hooks; an empty one is skipped. */
    struct Callbacks
    {
        std::function<void (const juce::String& id)> beforeLoad;
        std::function<void (const juce::String& id)> afterLoad;
        std::function<void (juce::Component& bar)> flashOverride; // replaces the bar's flash
        std::function<void()> popupOpened;
        std::function<void()> popupClosed;
        std::function<void()> selectUserIrs;    // adds a "Select User IRs" row to the popup
        std::function<void()> reloadDefaultIrs; // adds a "Reload Default IRs" row to the popup
    };

    class Bar;
    class FlashOverlay;
    class Popup;

    /** Sets a HuxGlobalLNF on the host, adds the bar to it (the host places it), lists the
        presets and shows the current one. The provider and the host must outlive the controller. */
    Controller (Provider& provider, juce::Component& host, const Style& style, const Options& options);

    /** With the default options: ".hux" files, "/" between folder and name, the store's factory test. */
    Controller (Provider& provider, juce::Component& host, const Style& style);
    ~Controller() override;

    void setCallbacks (Callbacks newCallbacks);

    const Style& getStyle() const noexcept { return style; }
    Bar& getBar() const noexcept { return *bar; }
    FlashOverlay& getFlashOverlay() const noexcept { return *flashOverlay; }

    //==============================================================================
    // List and selection

    /** Rescans the folder and shows the current preset. The modified mark stays: it is the
        processor's, which a rescan does not change. */
    void reloadList();

    /** Shows id (trimmed) as the current preset, with " *" when modified; loads nothing. */
    void setCurrentPreset (const juce::String& id, bool modified);

    void refreshDisplay();

    /** Loads id. A file that is there but does not load keeps the sound as it is, and a notice
        names the file and why. When the file is not there: "Factory/Default", else "Default",
        else the listed presets in order, until one loads; when none does, nothing changes. */
    void selectPreset (const juce::String& id);

    /** Loads one preset through the store; on success it becomes the current one, unmodified,
        and the bar flashes. A failure says why, in a few words ("it is empty"). */
    juce::Result tryLoadPreset (const juce::String& id);

    /** id itself when a listed preset has exactly this id (its name may end in a blank), else id
        trimmed. */
    juce::String idAsListed (const juce::String& id) const;

    /** The listed preset before or after the current one, wrapping round, stepping over the
        presets that do not load; from a preset that is not listed, the first entry counts as
        current. */
    void previousPreset();
    void nextPreset();

    /** Opens the preset popup, or closes it when open; after such a close further calls do
        nothing for popupReopenDelayMs, so the click that closed it cannot reopen it. */
    void showPresetPopup();
    void closePresetPopup();

    /** Fades the flash overlay in and out over the bar's display button; a running flash
        restarts from transparent. */
    void showFlash();

    //==============================================================================
    // Save, save-as and delete: short chains of modal dialogs on the host.

    /** A save waiting for its overwrite question: the id and the name the player gave. */
    struct PendingSave
    {
        juce::String id;
        juce::String name;
    };

    /** Asks for a name (the current user preset's, else "My Preset") and saves under it; the
        prompt says what it would change in the typed name, and refuses (staying open) a name
        that cleans to nothing, a hidden file's name, a device name of Windows, one over 64
        characters or one too long for a file name. */
    void showSaveDialog();

    /** Cleans a typed name and saves the current sound as "User/<name>", asking before it
        replaces the file of that name (which, where the file system ignores case, is also the
        file of the name in another case). A name that cleans to nothing saves nothing. */
    void savePresetAs (const juce::String& typedName);

    /** Asks whether to replace the pending save's existing file. */
    void askToOverwrite (const PendingSave& pending);

    /** Writes the pending save; on success reloads the list and selects the new preset. A file
        that appeared under the name meanwhile (another program saved it) brings the overwrite
        question; a failure tells the user why. */
    void saveCurrent (const PendingSave& pending, bool overwrite);

    /** Asks before deleting the current preset (the one the list shows as current); factory
        presets get a notice instead. */
    void deleteCurrentPreset();

    /** Deletes the preset; on success reloads the list and selects "Factory/Default". */
    void deletePresetConfirmed (const juce::String& id);

    /** The dialogs open on the host; they go with the controller without any callback. */
    ModalDialogOwner& getDialogs() noexcept { return dialogs; }

    //==============================================================================
    // Names

    /** The preset's name, with its folder and " • " in front when another listed preset has
        the same name (ignoring case). */
    juce::String displayNameFor (const juce::String& id) const;

    /** The id's folder, or "User" when it has none. */
    juce::String folderOf (const juce::String& id) const;

    /** The text after the last separator, or the whole id. */
    juce::String nameOf (const juce::String& id) const;

    /** The entry's label in the popup: its name, or folder + " • " + name when two or more
        listed presets share the name. */
    juce::String popupRowLabel (const Entry& entry) const;

    /** The rows the popup shows for the current list: first a notice when the preset folder
        could not be listed. */
    std::vector<PopupRow> buildPopupRows() const;

    //==============================================================================
    const PresetCatalogue& getCatalogue() const noexcept { return catalogue; }
    const std::vector<Entry>& getNavigationOrder() const noexcept { return catalogue.navigationOrder; }
    const juce::String& getCurrentId() const noexcept { return currentId; }
    bool isModified() const noexcept { return modified; }

    /** The box of the popup while it shows, or null. */
    juce::CallOutBox* getPopupBox() const noexcept { return isPopupShowing() ? popupBox.get() : nullptr; }

    /** Folder key of a popup header -> expanded. A header without an entry counts as expanded. */
    std::map<juce::String, bool> expandedFolders;

private:
    void buttonClicked (juce::Button*) override {}
    void timerCallback() override;

    bool isFactory (const juce::String& id) const;
    void scanPresets();
    void stepPreset (int delta);
    void openPresetPopup();
    bool isPopupShowing() const noexcept;
    void deletePopup();

    Provider& provider;
    juce::Component& host;
    Style style;
    Options options;
    Callbacks callbacks;

    std::unique_ptr<HuxGlobalLNF> lookAndFeel;
    std::unique_ptr<Bar> bar;
    std::unique_ptr<FlashOverlay> flashOverlay; // a child of the bar while shown; goes first

    ModalDialogOwner dialogs{ host };
    PresetCatalogue catalogue;
    // The popup and the call-out box it shows in, owned here so that they go with the
    // controller at once (a box's own dismissal is only posted). A box that dismissed itself
    // stays hidden until the popup watch deletes it.
    std::unique_ptr<Popup> popup;
    std::unique_ptr<juce::CallOutBox> popupBox;
    std::optional<juce::uint32> popupReopenTime; // UiClock time before which the toggle does nothing
    juce::String currentId{ "Factory/Default" };
    bool modified = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Controller)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Controller)
};
} // namespace huxDSP::presets
