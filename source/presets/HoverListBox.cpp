/*
 * Tracks the hovered row of a list box. resized attaches the box once as a mouse listener on the
 * viewport's row container. Each move or drag maps the mouse's y through the scroll position to a
 * row index, and a change repaints both the old and the new row. Leaving the list clears the row
 * and calls onMouseExit.
 */
#include "presets/HoverListBox.h"

namespace huxDSP::presets
{
HoverListBox::HoverListBox (const juce::String& name, juce::ListBoxModel* listModel)
    : juce::ListBox (name, listModel)
{
}

HoverListBox::~HoverListBox()
{
    // Detaches only when resized attached it, and only while the row container can still be found.
    if (listeningToRows)
        if (auto* rows = getRowContainer())
            rows->removeMouseListener (this);
}

juce::Component* HoverListBox::getRowContainer() const
{
    if (auto* listViewport = getViewport())
        return listViewport->getViewedComponent();
    return nullptr;
}

void HoverListBox::resized()
{
    juce::ListBox::resized();

    // The rows lie over the list box, so their moves reach it only through a listener.
    if (! listeningToRows)
        if (auto* rows = getRowContainer())
        {
            rows->addMouseListener (this, true);
            listeningToRows = true;
        }
}

void HoverListBox::repaintHoverRow (int row)
{
    if (row >= 0)
        repaintRow (row);
}

void HoverListBox::mouseMove (const juce::MouseEvent& event)
{
    updateHoveredRow (event);
}

void HoverListBox::mouseDrag (const juce::MouseEvent& event)
{
    updateHoveredRow (event);
}

void HoverListBox::mouseExit (const juce::MouseEvent&)
{
    if (hoveredRow != -1)
    {
        const auto previous = hoveredRow;
        hoveredRow = -1;
        repaintHoverRow (previous);
    }

    if (onMouseExit)
        onMouseExit();
}

void HoverListBox::updateHoveredRow (const juce::MouseEvent& event)
{
    const auto position = event.getEventRelativeTo (this).getPosition();
    const auto* listViewport = getViewport();
    auto* listModel = getModel();
    auto row = -1;

    if (listViewport != nullptr && listModel != nullptr && position.x >= 0 && position.x <= getWidth() - 1)
    {
        // Converts to content coordinates: with rows 24 high, the view scrolled by 48 and the
        // viewport at the box's top, a mouse y of 30 gives 78, which is row 3.
        const auto contentY = position.y + listViewport->getViewPositionY() - listViewport->getY();
        // jmax keeps a zero row height from dividing by zero.
        const auto candidate = contentY / juce::jmax (1, getRowHeight());

        if (contentY >= 0 && candidate < listModel->getNumRows())
            row = candidate;
    }

    if (row != hoveredRow)
    {
        const auto previous = hoveredRow;
        hoveredRow = row;
        repaintHoverRow (previous);
        repaintHoverRow (row);
    }
}
} // namespace huxDSP::presets
