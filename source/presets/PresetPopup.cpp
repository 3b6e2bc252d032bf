/*
 * Builds the preset bar's drop-down list as a list-box model over rows the controller supplies,
 * showing only those not hidden under a collapsed folder header. The constructor raises the shared
 * open flag, seeds the controller's expandedFolders map, builds the visible rows and selects and
 * scrolls to the current preset; the destructor lowers the flag again. Clicks, and Return or Space
 * on the selected row, go through activateRow, which toggles a folder in place or closes the
 * call-out box and runs the matching callback. The height follows the visible row count, capped by
 * style.maxVisibleRows, while the enclosing box stays pinned where it first stood.
 */
#include "presets/PresetPopup.h"

#include "presets/DialogColours.h"
#include "presets/PopupCallOut.h"
#include "presets/PopupPainting.h"
#include "presets/PresetBar.h"
#include "ui/lookandfeel/Fonts.h"

namespace huxDSP::presets
{
namespace
{
constexpr float rowFontHeight = 18.0f;
constexpr float noticeFontHeight = 15.0f;

// A key counts as plain when none of Shift, Ctrl or Alt is held.
bool isPlainKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
}

// The three keys the popup handles itself; with one of those modifiers held they go on to the list
// box.
bool isPopupKey (const juce::KeyPress& key)
{
    return isPlainKey (key) && (key.isKeyCode (juce::KeyPress::escapeKey) || key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey));
}

// Callbacks may be empty std::functions, and calling an empty one throws std::bad_function_call,
// so each is checked first.
void run (const std::function<void()>& action)
{
    if (action)
        action();
}

// Label of a command row; any other kind gives an empty string.
juce::String commandText (int kind)
{
    switch (kind)
    {
    case Controller::PopupRow::saveCommand:
        return "Save Preset";
    case Controller::PopupRow::deleteCommand:
        return "Delete Current Preset";
    case Controller::PopupRow::selectUserIrsCommand:
        return "Select User IRs";
    case Controller::PopupRow::reloadDefaultIrsCommand:
        return "Reload Default IRs";
    default:
        return {};
    }
}
} // namespace

Controller::Popup::Popup (Controller& owner,
                          const Style& popupStyle,
                          std::vector<PopupRow> rows,
                          std::function<void (const juce::String&)> selectAction,
                          Action saveAction,
                          Action deleteAction,
                          Action selectUserIrsAction,
                          Action reloadDefaultIrsAction)
    : controller (owner),
      bar (&owner.getBar()),
      style (popupStyle),
      listBox ("PresetList", this),
      allRows (std::move (rows)),
      onSelect (std::move (selectAction)),
      onSave (std::move (saveAction)),
      onDelete (std::move (deleteAction)),
      onSelectUserIrs (std::move (selectUserIrsAction)),
      onReloadDefaultIrs (std::move (reloadDefaultIrsAction))
{
    // Set first so the bar repaints its buttons in their open look while the popup exists.
    setBarOpenFlag (true);
    setOpaque (false);
    setWantsKeyboardFocus (true);

    stylePopupListBox (listBox, style.rowHeight);
    // Without the interceptor the list box would consume Escape, Return and Space before the popup
    // could act on them.
    listBox.addKeyListener (&keyInterceptor);
    addAndMakeVisible (listBox);

    // emplace leaves existing entries alone, so folders the controller already knows keep their
    // stored state and only new folders start expanded.
    for (const auto& row : allRows)
        if (row.kind == PopupRow::folderHeader)
            controller.expandedFolders.emplace (row.id, true);

    // Nothing has been scrolled yet, so there is no position to keep.
    rebuildVisibleRows (false);

    // Selects the first visible preset marked current; if that preset lies in a collapsed folder
    // it is not among the visible rows and nothing is selected.
    for (int i = 0; i < (int) visibleRows.size(); ++i)
    {
        if (visibleRows[(size_t) i].kind == PopupRow::presetEntry && visibleRows[(size_t) i].current)
        {
            listBox.selectRow (i, true);
            scrollToRow (i);
            break;
        }
    }
}

Controller::Popup::~Popup()
{
    // keyInterceptor is declared after listBox and so is destroyed before it; detaching here keeps
    // the list box from holding a pointer to a destroyed listener.
    listBox.removeKeyListener (&keyInterceptor);
    setBarOpenFlag (false);
}

void Controller::Popup::setBarOpenFlag (bool open)
{
    // The bar's buttons read the flag while painting: repaint them when it changes. The bar is
    // held weakly, as a popup whose box closes late may outlive its controller.
    if (presetPopupOpen.exchange (open) != open)
        if (auto* barComponent = bar.getComponent())
            barComponent->repaint();
}

// A folder with no entry in the controller's map counts as expanded.
bool Controller::Popup::isExpanded (const juce::String& folder) const
{
    const auto found = controller.expandedFolders.find (folder);
    return found == controller.expandedFolders.end() || found->second;
}

void Controller::Popup::rebuildVisibleRows (bool keepScrollPosition)
{
    // Read before the rows change so it can be restored after updateContent.
    const auto viewPosition = listBox.getViewport()->getViewPosition();

    visibleRows.clear();
    auto inCollapsedFolder = false;

    for (const auto& row : allRows)
    {
        // A header sets the state for the presets that follow it, up to the next header; headers,
        // notices, separators and commands are always kept. Rows [A (collapsed), P1, P2, B, P3]
        // give [A, B, P3].
        if (row.kind == PopupRow::folderHeader)
            inCollapsedFolder = ! isExpanded (row.id);
        else if (row.kind == PopupRow::presetEntry && inCollapsedFolder)
            continue;

        visibleRows.push_back (row);
    }

    listBox.updateContent();

    if (keepScrollPosition)
        listBox.getViewport()->setViewPosition (viewPosition);

    updateHeight();
    repaint();
}

void Controller::Popup::updateHeight()
{
    // With rowHeight 30 and maxVisibleRows 10, four rows give 30*4+8 = 128 px and twenty-five rows
    // give 30*10+8 = 308 px.
    const auto h = style.rowHeight * juce::jmin (style.maxVisibleRows, (int) visibleRows.size()) + 8;

    // An unchanged height returns early, so the box is not moved again for nothing.
    if (h == getHeight())
        return;

    auto* box = findEnclosingCallOutBox (*this);

    // Outside a call-out box, such as before being placed in one, the popup only resizes itself.
    if (box == nullptr)
    {
        setSize (getWidth(), h);
        return;
    }

    // Recorded only on the first resize inside the box, so every later resize returns the box to
    // that same spot.
    if (! boxPositionRemembered)
    {
        rememberedBoxPosition = box->getPosition();
        boxPositionRemembered = true;
    }

    // The box re-centres itself on its target whenever its content changes size: put it back,
    // now and once more after it has finished re-placing itself.
    setSize (getWidth(), h);
    box->setSize (getWidth(), h);
    box->setTopLeftPosition (rememberedBoxPosition);

    juce::Component::SafePointer<juce::CallOutBox> safeBox (box);
    juce::MessageManager::callAsync ([safeBox, position = rememberedBoxPosition] {
        if (auto* b = safeBox.getComponent())
            b->setTopLeftPosition (position); });
}

void Controller::Popup::scrollToRow (int row)
{
    if (row < 0)
        return;

    auto* viewport = listBox.getViewport();
    // Puts the row one below the top edge: row 5 at row height 30 sets the view top to 120, so row
    // 4 shows above it; row 0 gives 0.
    viewport->setViewPosition (viewport->getViewPositionX(), juce::jmax (0, row - 1) * listBox.getRowHeight());
    listBox.scrollToEnsureRowIsOnscreen (row);
}

void Controller::Popup::activateRow (int rowIndex)
{
    if (rowIndex < 0 || rowIndex >= (int) visibleRows.size())
        return;

    // Rows outside the visible range are ignored above, so this index is in bounds.
    const auto row = visibleRows[(size_t) rowIndex];

    switch (row.kind)
    {
    case PopupRow::folderHeader:
        // The state is written to the controller's map, so it outlasts this popup; the scroll
        // position is kept so the list does not jump.
        controller.expandedFolders[row.id] = ! isExpanded (row.id);
        rebuildVisibleRows (true);
        listBox.deselectAllRows();
        break;

    case PopupRow::separator:
    case PopupRow::notice:
        listBox.deselectAllRows();
        break;

    case PopupRow::presetEntry:
        listBox.selectRow (rowIndex, true);
        if (onSelect)
            onSelect (row.id);
        dismissEnclosingCallOutBox (*this);
        break;

    case PopupRow::saveCommand:
        dismissEnclosingCallOutBox (*this);
        run (onSave);
        break;

    case PopupRow::selectUserIrsCommand:
        dismissEnclosingCallOutBox (*this);
        run (onSelectUserIrs);
        break;

    case PopupRow::reloadDefaultIrsCommand:
        dismissEnclosingCallOutBox (*this);
        run (onReloadDefaultIrs);
        break;

    case PopupRow::deleteCommand:
        // Command rows close the box before running their callback, whereas a preset calls
        // onSelect first.
        dismissEnclosingCallOutBox (*this);
        // A disabled delete row still closes the popup.
        if (deleteEnabled)
            run (onDelete);
        break;

    default:
        break;
    }
}

bool Controller::Popup::keyPressed (const juce::KeyPress& key)
{
    // Escape only closes the box; it never activates a row.
    if (isPlainKey (key) && key.isKeyCode (juce::KeyPress::escapeKey))
    {
        dismissEnclosingCallOutBox (*this);
        return true;
    }

    if (isPopupKey (key))
    {
        // Return and Space are consumed even when no row is selected.
        if (const auto selected = listBox.getSelectedRow(); selected >= 0)
            activateRow (selected);
        return true;
    }

    // Every other key goes to the list box, which handles navigation.
    return listBox.keyPressed (key);
}

bool Controller::Popup::KeyInterceptor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Returns false for any other key, so the list box handles it as usual.
    return isPopupKey (key) && popup.keyPressed (key);
}

void Controller::Popup::parentHierarchyChanged()
{
    // Focus cannot be taken before the box is on screen, which happens after this popup is
    // placed in it: ask once, after the current event.
    if (focusRequested || getParentComponent() == nullptr)
        return;

    // Set before queuing, so repeated hierarchy changes queue a single focus request.
    focusRequested = true;
    juce::Component::SafePointer<Popup> safeThis (this);
    juce::MessageManager::callAsync ([safeThis] {
        if (auto* popup = safeThis.getComponent(); popup != nullptr && popup->isShowing())
            popup->listBox.grabKeyboardFocus(); });
}

void Controller::Popup::paint (juce::Graphics& g)
{
    paintPopupPanel (g, getLocalBounds(), style);
}

void Controller::Popup::resized()
{
    listBox.setBounds (popupListBounds (getWidth(), getHeight()));
}

int Controller::Popup::getNumRows()
{
    return (int) visibleRows.size();
}

void Controller::Popup::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (rowNumber < 0 || rowNumber >= (int) visibleRows.size())
        return;

    const auto& row = visibleRows[(size_t) rowNumber];
    // Relies on every command kind lying between saveCommand and reloadDefaultIrsCommand in
    // PopupRow's kind order.
    const auto isCommand = row.kind >= PopupRow::saveCommand && row.kind <= PopupRow::reloadDefaultIrsCommand;
    // A selected but disabled delete row gets no highlight.
    const auto selectedCommand = rowIsSelected && isCommand && (row.kind != PopupRow::deleteCommand || deleteEnabled);

    // The current preset is always highlighted, selected or not; hover shading goes only to
    // presets and commands.
    if ((row.kind == PopupRow::presetEntry && row.current) || selectedCommand)
        fillPopupRowBackground (g, width, height, style.rowSelected);
    else if (rowNumber == listBox.getHoveredRow() && (row.kind == PopupRow::presetEntry || isCommand))
        fillPopupRowBackground (g, width, height, style.rowHover.withAlpha ((juce::uint8) 0xd9));

    // Usable width after a 20 px margin, never negative: a 300 px row gives 280.
    const auto u = juce::jmax (0, width - 20);

    switch (row.kind)
    {
    case PopupRow::folderHeader:
        g.setColour (juce::Colours::white);
        g.setFont (getMontserratBoldFont (rowFontHeight));
        // The text leaves 26 px on the right for the icon: with u = 280 it spans x 10 to 264, and
        // the 20 px icon sits at x 270.
        g.drawText (row.label, 10, 0, u - juce::jmin (u, 26), height, juce::Justification::centredLeft, true);
        // The icon is drawn dimmer when the folder is collapsed.
        drawFolderIcon (g, { (float) (u - 10), 6.0f, 20.0f, (float) juce::jmax (0, height - 12) }, isExpanded (row.id) ? 0.9f : 0.45f);
        break;

    case PopupRow::presetEntry:
        g.setColour (juce::Colours::white);
        g.setFont (getMontserratMediumFont (rowFontHeight));

        if (row.current)
        {
            // The tick takes up to 16 px: with u = 280 it spans x 12 to 24, and the name starts at
            // x 26.
            const auto m = juce::jmin (u, 16);
            drawTickMark (g, { 12.0f, 6.0f, (float) juce::jmax (0, m - 4), (float) juce::jmax (0, height - 12) });
            g.setColour (juce::Colours::white);
            g.drawText ("  " + row.label, m + 10, 0, u - m, height, juce::Justification::centredLeft, true);
        }
        else
        {
            // The leading blanks indent unticked names toward where a ticked name's text begins.
            g.drawText ("       " + row.label, 10, 0, u, height, juce::Justification::centredLeft, true);
        }
        break;

    case PopupRow::notice:
        g.setColour (DialogColours::accent);
        g.setFont (getMontserratMediumFont (noticeFontHeight));
        // Notices may wrap onto two lines and be squeezed to 90% of their width.
        g.drawFittedText (row.label, 10, 0, u, height, juce::Justification::centredLeft, 2, 0.9f);
        break;

    case PopupRow::separator:
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1f));
        g.drawLine (14.0f, (float) height * 0.5f, 14.0f + (float) juce::jmax (0, width - 28), (float) height * 0.5f, 1.0f);
        break;

    default:
        // Only command rows reach here; a disabled delete row is drawn near-black on the dark
        // panel.
        g.setColour (row.kind == PopupRow::deleteCommand && ! deleteEnabled ? juce::Colour (0xff1c1c1c) : juce::Colours::white);
        g.setFont (getMontserratMediumFont (rowFontHeight));
        g.drawText (commandText (row.kind), 10, 0, u, height, juce::Justification::centredLeft, true);
        break;
    }
}

void Controller::Popup::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    activateRow (row);
}
} // namespace huxDSP::presets
