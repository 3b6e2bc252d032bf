#pragma once

#include "presets/HoverListBox.h"
#include "presets/PresetController.h"

#include <functional>
#include <vector>

namespace huxDSP::presets
{
/** The preset list that drops from the preset bar inside a call-out box: folder headers that
    collapse and expand their presets (the state lives in the controller, so it survives the
    popup), a tick at the current preset, and command rows. Choosing a preset or a command
    closes the box; Escape closes it; Return and Space activate the selected row. While the
    visible rows change, the box keeps its top edge where it opened. Message thread.
*/
class Controller::Popup : public juce::Component,
                          public juce::ListBoxModel
{
public:
    using Action = std::function<void()>;

    Popup (Controller& controller,
           const Style& style,
           std::vector<PopupRow> rows,
           std::function<void (const juce::String& presetId)> onSelect,
           Action onSave,
           Action onDelete,
           Action onSelectUserIrs,
           Action onReloadDefaultIrs);
    ~Popup() override;

    /** False while the current preset cannot be deleted: the delete row is then drawn dark and
        does nothing but close the popup. */
    bool deleteEnabled = true;

    /** Shows allRows without the presets of collapsed folders, then fits the height. */
    void rebuildVisibleRows (bool keepScrollPosition);

    /** Height for min(maxVisibleRows, visible rows) rows; inside a call-out box the box keeps
        its top-left corner. */
    void updateHeight();

    /** Runs what a click on the visible row does. */
    void activateRow (int row);

    /** Scrolls so that the row is on screen with one row of context above it. */
    void scrollToRow (int row);

    const std::vector<PopupRow>& getVisibleRows() const noexcept { return visibleRows; }
    HoverListBox& getListBox() noexcept { return listBox; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void parentHierarchyChanged() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

private:
    /** Hands Escape, Return and Space to the popup before the list box sees them. */
    class KeyInterceptor : public juce::KeyListener
    {
    public:
        explicit KeyInterceptor (Popup& p)
            : popup (p) {}
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    private:
        Popup& popup;
    };

    bool isExpanded (const juce::String& folder) const;
    void setBarOpenFlag (bool open);

    Controller& controller;
    juce::Component::SafePointer<juce::Component> bar;
    Style style;
    HoverListBox listBox;
    KeyInterceptor keyInterceptor{ *this };
    std::vector<PopupRow> allRows;
    std::vector<PopupRow> visibleRows;
    std::function<void (const juce::String&)> onSelect;
    Action onSave, onDelete, onSelectUserIrs, onReloadDefaultIrs;
    bool boxPositionRemembered = false;
    juce::Point<int> rememberedBoxPosition;
    bool focusRequested = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Popup)
};
} // namespace huxDSP::presets
