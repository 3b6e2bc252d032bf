#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace huxDSP::presets
{
/** Set while a preset popup exists (from its construction to its destruction); the preset bar's
    buttons show their hover look for as long as it is set. Message thread writes, painting reads. */
inline std::atomic<bool> presetPopupOpen{ false };

/** The preset browser behind the preset bar. It owns the bar (a child of its host component) and
    the flash overlay that fades over the bar's display button, and keeps which folders of the
    preset popup are expanded from one popup to the next. What the bar's buttons do runs through
    clickHooks. Message thread.
*/
class Controller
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
            reloadDefaultIrsCommand = 6
        };

        int kind = presetEntry;
        juce::String id;    // header: the folder key; entry: the preset id
        juce::String label; // header: the folder name as shown; entry: the preset's label
        bool current = false;
    };

    /** What the bar's buttons ask for; an empty hook does nothing. */
    struct ClickHooks
    {
        std::function<void()> save;     // "+"
        std::function<void()> showList; // the display button
        std::function<void()> previous; // "<"
        std::function<void()> next;     // ">"
    };

    class Bar;
    class FlashOverlay;
    class Popup;

    /** Creates the bar with the style and adds it, visible, to the host, which places it. */
    Controller (juce::Component& host, const Style& style);
    ~Controller();

    const Style& getStyle() const noexcept { return style; }
    Bar& getBar() const noexcept { return *bar; }
    FlashOverlay& getFlashOverlay() const noexcept { return *flashOverlay; }

    /** The bar's buttons call these. */
    void showSaveDialog();
    void showPresetPopup();
    void previousPreset();
    void nextPreset();

    /** Fades the flash overlay in and out over the bar's display button; a running flash
        restarts from transparent. */
    void showFlash();

    ClickHooks clickHooks;

    /** Folder key of a popup header -> expanded. A header without an entry counts as expanded. */
    std::map<juce::String, bool> expandedFolders;

private:
    Style style;
    std::unique_ptr<Bar> bar;
    std::unique_ptr<FlashOverlay> flashOverlay; // a child of the bar while shown; goes first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Controller)
};
} // namespace huxDSP::presets
