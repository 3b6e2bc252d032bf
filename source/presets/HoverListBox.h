#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace huxDSP::presets
{
/** A list box that knows which row the mouse is over, so that its model can light that row up:
    it listens to the mouse over its rows (from its first layout on) and repaints the row it
    leaves and the row it enters. Message thread.
*/
class HoverListBox : public juce::ListBox
{
public:
    HoverListBox (const juce::String& name, juce::ListBoxModel* listModel);
    ~HoverListBox() override;

    /** The row under the mouse, or -1. */
    int getHoveredRow() const noexcept { return hoveredRow; }

    /** Runs after the mouse left the list; may be empty. */
    std::function<void()> onMouseExit;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;

private:
    void updateHoveredRow (const juce::MouseEvent&);
    void repaintHoverRow (int row);
    juce::Component* getRowContainer() const;

    int hoveredRow = -1;
    bool listeningToRows = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverListBox)
};
} // namespace huxDSP::presets
