#pragma once

#include "ButtonLookAndFeel.h"

namespace juce::galdren_standalone
{
/** Everything inside the audio settings panel: backgrounds, labels, combo boxes and their
    popups (opened inside the main window), scroll bars, tick boxes and toggles, and the input
    meter's seven blocks. Text buttons look exactly as under ButtonLookAndFeel. Message thread. */
class SettingsLookAndFeel : public huxDSP::presets::HuxGlobalLNF
{
public:
    SettingsLookAndFeel();
    ~SettingsLookAndFeel() override;

    void drawScrollbar (Graphics&, ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override { return 10; }

    void drawButtonBackground (Graphics&, Button&, const Colour& backgroundColour, bool highlighted, bool down) override;
    void drawButtonText (Graphics&, TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (Graphics&, ToggleButton&, bool highlighted, bool down) override;
    void drawTickBox (Graphics&, Component&, float x, float y, float w, float h, bool ticked, bool isEnabled, bool highlighted, bool down) override;

    void drawPopupMenuBackground (Graphics&, int width, int height) override;
    void drawPopupMenuItem (Graphics&, const Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const String& text, const String& shortcutKeyText, const Drawable* icon, const Colour* textColour) override;
    void getIdealPopupMenuItemSize (const String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight) override;
    Component* getParentComponentForMenuOptions (const PopupMenu::Options&) override;
    void preparePopupMenuWindow (Component&) override;

    void drawComboBox (Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, ComboBox&) override;
    void positionComboBoxText (ComboBox&, Label&) override;
    PopupMenu::Options getOptionsForComboBoxPopupMenu (ComboBox&, Label&) override;

    void drawLabel (Graphics&, Label&) override;

    /** Seven blocks, lit up to the level (0..1, rounded to the nearest block, halves to even). */
    void drawLevelMeter (Graphics&, int width, int height, float level) override;

    /** The area of the text of a popup item drawn in the area. */
    static Rectangle<int> getPopupItemTextArea (Rectangle<int> area, bool isTicked, bool hasSubMenu);

    /** The component a popup opened from `target` lives in: the content of the target's window
        when that is a document window, else the target's parent (or the target). */
    static Component* findPopupParent (Component* target);

private:
    ButtonLookAndFeel buttonLnf;
};
} // namespace juce::galdren_standalone
