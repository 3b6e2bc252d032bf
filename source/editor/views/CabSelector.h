#pragma once

#include "editor/views/cab/UserIrScanner.h"
#include "presets/ModalDialogOwner.h"
#include "presets/SharedMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class GaldrenAudioProcessor;

/** Chooses the impulse response of one cabinet slot, from the factory list or from the user's
    own files, between "<" and ">" arrows.

    In factory mode the combo box selects a factory response through the slot's cab-index
    parameter (one item per factory response, as the parameter attachment maps item positions
    onto the parameter's range). In user mode it shows "User: " and the name of an entry of the
    user bank, which both cabinets share. A click on the box opens the shared menu: choose user
    files, take both cabinets back to their factory responses, or pick a response of the current
    mode.

    User files are collected from the choice on the message thread, read on a background scan
    (UserIrScanner) and, when the chosen file (or, for a folder, anything) loaded, published as
    the new bank; the other cabinet then stays on its file when the new bank has it, else goes
    back to its factory response, and the owner hears onOtherCabChanged. When the chosen file
    was not loaded, nothing changes. Either way a notice over the editor (the modal dialog
    style) names the files that were not loaded and why. Message thread, except the scan.
*/
class CabSelector : public juce::Component
{
public:
    enum class IrMode
    {
        factory = 0,
        user = 1
    };

    /** parameterId is the slot's cab-index parameter ("cab1Index" or "cab2Index"); caption
        names the slot ("CAB 1"). */
    CabSelector (GaldrenAudioProcessor&, const juce::String& parameterId, const juce::String& caption);
    ~CabSelector() override;

    class CabSelectorLookAndFeel;
    class CabComboBox;

    /** The user-bank position in user mode (at least 1), else the selected factory id. */
    int getSelectedIndex() const;

    /** Switches the cabinet to factory response id (1-based). */
    void selectFactoryIr (int id);

    /** Switches the cabinet to user response index (1-based; shown as "User cabs" beyond the bank). */
    void selectUserIr (int index);

    /** Enters user mode (only with a non-empty bank) or factory mode with the current selections. */
    void setIrMode (IrMode mode);

    /** "Reload Factory IRs": this cabinet and the other back to their factory responses. */
    void returnBothCabsToFactory();

    /** The arrows: the previous or next response of the current mode, wrapping round. */
    void selectPrevious();
    void selectNext();

    /** Starts the 350 ms white flash over the selector. */
    void startFlash();

    /** Whether the flash started by startFlash still runs at nowMs (UiClock time). */
    bool isFlashing (juce::uint32 nowMs) const;

    /** Takes mode, selection and text from the processor. */
    void refreshFromProcessor();

    /** Opens the impulse-response menu, unless it is open. */
    void showIrMenu();

    /** What showIrMenu shows. */
    huxDSP::presets::SharedMenuRequest makeIrMenuRequest();

    /** Stops a running scan and opens the file chooser in the folder of the user bank, else the
        last one chosen from, else the documents folder (UserIrChooserFolder). */
    void chooseUserIrs();

    /** The chooser's completion: collects the chosen files and starts a scan of them. */
    void handleChosenIrFiles (const juce::Array<juce::File>& results);

    /** The number of factory responses, at least 1. */
    static int getNumFactoryIrs();

    /** The name the box and the menu show for factory response id. */
    static juce::String getFactoryIrName (int id);

    /** A notice over the editor (or the top-level component without one), in the dialogs' style. */
    void showNotice (const juce::String& title, const juce::String& message);

    const juce::String& getCaption() const noexcept { return caption; }

    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    IrMode irMode = IrMode::factory;

    /** True while the impulse-response menu is open: the selector then keeps its combo box lit. */
    bool menuOpen = false;

    /** Runs after this selector changed what the other cabinet plays: a scan replaced the user
        bank, which both cabinets share, or both went back to their factory responses. */
    std::function<void()> onOtherCabChanged;

    juce::ComboBox& getComboBox() noexcept;
    juce::TextButton& getPreviousButton() noexcept { return previousButton; }
    juce::TextButton& getNextButton() noexcept { return nextButton; }
    UserIrScanner& getScanner() noexcept { return scanner; }
    const juce::FileChooser* getFileChooser() const noexcept { return fileChooser.get(); }

private:
    void onUserIrScanFinished (UserIrScanner::Result& result, const juce::String& chosenPath);
    int otherCabNumber() const noexcept { return cabNumber == 2 ? 1 : 2; }
    void clearComboText();
    /** The factory id the cab-index parameter holds, or fallback when it holds none in range. */
    int parameterFactoryId (int fallback) const;
    void setUserComboText (int index);
    void setMenuOpen (bool open);

    GaldrenAudioProcessor& processor;
    const juce::String parameterId;
    const juce::String caption;
    const int cabNumber;
    int userIrIndex = 1;
    juce::uint32 flashStartMs = 0;

    std::unique_ptr<CabSelectorLookAndFeel> lookAndFeel;
    std::unique_ptr<CabComboBox> comboBox;
    juce::TextButton previousButton{ "<" };
    juce::TextButton nextButton{ ">" };
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Component::SafePointer<juce::CallOutBox> menuBox;
    UserIrScanner scanner;
    // The notices lie over the editor (or the top-level component without one).
    juce::Component::SafePointer<juce::Component> noticeHost;
    std::unique_ptr<huxDSP::presets::ModalDialogOwner> notices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabSelector)
};

/** The selector's combo box: one item per factory response; a click opens the selector's own
    menu, never the combo box's popup list. */
class CabSelector::CabComboBox : public juce::ComboBox
{
public:
    explicit CabComboBox (CabSelector& owner);
    ~CabComboBox() override;

    void mouseDown (const juce::MouseEvent&) override;
    void showPopup() override;

private:
    CabSelector& selector;
};
