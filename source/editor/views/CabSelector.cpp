/*
 * Keeps one cabinet slot's combo box, arrows and menu in step with the processor. The constructor
 * fills the box with one item per factory response, attaches it to the slot's parameter and takes
 * the current state through refreshFromProcessor. Every later change goes through selectFactoryIr
 * or selectUserIr, which first tell the processor and then set the box. A file choice passes along
 * a chain: chooseUserIrs, the asynchronous chooser, handleChosenIrFiles, the background scanner
 * and then onUserIrScanFinished. Each of these callbacks holds a SafePointer, so nothing runs on a
 * deleted selector. The flash is only a time stamp, and paintOverChildren turns it into a fading
 * overlay.
 */
#include "editor/views/CabSelector.h"

#include "editor/views/cab/CabSelectorLookAndFeel.h"
#include "editor/views/cab/ChosenIrFiles.h"
#include "editor/views/cab/NormaliseSpaces.h"
#include "editor/views/cab/UserIrChooserFolder.h"
#include "editor/views/cab/UserIrNotice.h"
#include "presets/ModalDialogs.h"
#include "processor/FactoryIRs.h"
#include "processor/GaldrenAudioProcessor.h"
#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/UiClock.h"

namespace
{
// The flash rises over flashInMs and then fades over the rest of flashMs. At 25 ms the alpha is
// 0.4 × 0.5 = 0.2, and at 200 ms it is 0.4 × (1 − 150/300) = 0.2.
constexpr int flashMs = 350;
constexpr int flashInMs = 50;
constexpr int arrowWidth = 32;
// resized lays out the arrow, the box and the arrow side by side, 32 + 320 + 32 = 384 px wide.
constexpr int comboWidth = 320;
constexpr float pillCornerRadius = 12.0f;
// The menu's entry at position p (from 1) is its row p + 2, below the two commands and the
// separator; the ticked entry's row is the one the menu opens with in view.
constexpr int entryRowOffset = 2;
} // namespace

//==============================================================================
CabSelector::CabComboBox::CabComboBox (CabSelector& owner)
    : selector (owner)
{
}

CabSelector::CabComboBox::~CabComboBox() = default;

void CabSelector::CabComboBox::mouseDown (const juce::MouseEvent&)
{
    // A click on the box flashes and opens the selector's shared menu, never the ComboBox's own
    // list.
    selector.startFlash();
    selector.showIrMenu();
}

void CabSelector::CabComboBox::showPopup()
{
    // Any route by which the ComboBox would pop up its own list opens the selector's menu instead.
    selector.showIrMenu();
}

//==============================================================================
CabSelector::CabSelector (GaldrenAudioProcessor& p, const juce::String& id, const juce::String& captionText)
    : processor (p),
      parameterId (id),
      caption (captionText),
      cabNumber (id == "cab2Index" ? 2 : 1)
{
    // Any id other than "cab2Index" makes this cabinet 1.
    lookAndFeel = std::make_unique<CabSelectorLookAndFeel> (caption, *this);
    comboBox = std::make_unique<CabComboBox> (*this);

    // Item ids run densely from 1, so an item's position and its id agree with the values the
    // parameter attachment maps. When there are no factory responses, the one item is named by
    // getFactoryIrName's fallback.
    for (int item = 1; item <= getNumFactoryIrs(); ++item)
        comboBox->addItem (getFactoryIrName (item), item);

    // These colours make the box's own text and outline invisible.
    comboBox->setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);
    comboBox->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    comboBox->setWantsKeyboardFocus (false);
    comboBox->setLookAndFeel (lookAndFeel.get());
    addAndMakeVisible (*comboBox);
    registerHover (*comboBox, true);

    // Without the parameter there is no attachment, and the selection stays local to the box.
    if (auto* parameter = processor.valueTreeState.getParameter (parameterId))
        attachment = std::make_unique<juce::ComboBoxParameterAttachment> (*parameter, *comboBox, nullptr);

    for (auto* arrow : { &previousButton, &nextButton })
    {
        arrow->setLookAndFeel (lookAndFeel.get());
        arrow->setWantsKeyboardFocus (false);
        registerHover (*arrow, false);
        addAndMakeVisible (*arrow);
    }

    // The state is read before the arrows are wired. A synchronous notification also lets the
    // attachment write the selection to the parameter.
    refreshFromProcessor();

    previousButton.onClick = [this] { selectPrevious(); };
    nextButton.onClick = [this] { selectNext(); };
}

CabSelector::~CabSelector()
{
    // Cancelled first, so that no scan completion reaches a half-destroyed selector.
    scanner.cancel();

    // JUCE leaves an open call-out box alive and modal when its parent goes.
    huxDSP::presets::closeSharedMenu (menuBox);

    // No component may still point at lookAndFeel when that member is destroyed.
    for (auto* user : std::initializer_list<juce::Component*>{ comboBox.get(), &previousButton, &nextButton })
        user->setLookAndFeel (nullptr);

    fileChooser.reset();
    attachment.reset();
}

juce::ComboBox& CabSelector::getComboBox() noexcept
{
    return *comboBox;
}

int CabSelector::getNumFactoryIrs()
{
    // The floor of 1 keeps every jlimit (1, count, …) range valid when the list is empty.
    return juce::jmax (1, getFactoryIRCount());
}

juce::String CabSelector::getFactoryIrName (int id)
{
    // An entry without a name keeps its item under a made-up one, so that item positions stay
    // the parameter's values.
    const auto& irs = getFactoryIRs();

    // For example, an entry 3 with an empty name becomes "Hux Cab 3".
    if (id >= 1 && id <= (int) irs.size() && irs[(size_t) id - 1].name.isNotEmpty())
        return irs[(size_t) id - 1].name;

    return "Hux Cab " + juce::String (id);
}

int CabSelector::getSelectedIndex() const
{
    // User mode reports the stored position floored at 1, without checking it against the bank
    // size.
    if (irMode == IrMode::user)
        return juce::jmax (1, userIrIndex);

    // A box with nothing selected (id 0) reports 1.
    return juce::jlimit (1, getNumFactoryIrs(), comboBox->getSelectedId());
}

//==============================================================================
void CabSelector::clearComboText()
{
    comboBox->setText ({}, juce::dontSendNotification);
}

void CabSelector::setUserComboText (int index)
{
    const auto names = processor.getUserIRNames();
    // The index is 1-based. With names {"A", "B"}, index 2 shows "User: B", and index 3 shows
    // "User cabs".
    comboBox->setText (index <= names.size() ? "User: " + normaliseSpaces (names[index - 1]) : juce::String ("User cabs"), juce::dontSendNotification);
}

void CabSelector::refreshFromProcessor()
{
    // Only a position inside the current bank counts as user mode; any other value falls back to
    // factory mode.
    const auto n = processor.getCabUserIRIndex (cabNumber);
    const auto names = processor.getUserIRNames();

    if (n >= 1 && n <= names.size())
    {
        irMode = IrMode::user;
        userIrIndex = n;
        setUserComboText (n);
        return;
    }

    irMode = IrMode::factory;
    clearComboText();
    // The fallback is 7 for cab 2 and 1 for cab 1, capped at the count. With 5 factory responses,
    // cab 2 falls back to 5.
    comboBox->setSelectedId (juce::jmin (parameterFactoryId (cabNumber == 2 ? 7 : 1), getNumFactoryIrs()), juce::sendNotificationSync);
}

int CabSelector::parameterFactoryId (int fallback) const
{
    // The stored value is rounded, so 2.6 counts as 3, and only values from 1 to the count are
    // accepted.
    if (const auto* raw = processor.valueTreeState.getRawParameterValue (parameterId))
        if (const auto value = juce::roundToInt (raw->load()); value >= 1 && value <= getNumFactoryIrs())
            return value;

    return fallback;
}

void CabSelector::selectFactoryIr (int id)
{
    // The processor switches first; the synchronous notification then lets the attachment write id
    // to the parameter.
    processor.selectCabFactoryIR (cabNumber);
    irMode = IrMode::factory;
    clearComboText();
    comboBox->setSelectedId (id, juce::sendNotificationSync);
}

void CabSelector::selectUserIr (int index)
{
    // No upper clamp is applied here: a position past the bank is still sent to the processor, and
    // the box reads "User cabs".
    irMode = IrMode::user;
    userIrIndex = juce::jmax (1, index);
    processor.selectCabUserIR (cabNumber, userIrIndex);
    setUserComboText (userIrIndex);
}

void CabSelector::setIrMode (IrMode mode)
{
    const auto numNames = processor.getUserIRNames().size();

    // With an empty bank, a request for user mode falls through to factory mode.
    if (mode == IrMode::user && numNames > 0)
    {
        irMode = IrMode::user;
        // The stored position is clamped into the bank: with 3 names, position 5 becomes 3.
        selectUserIr (juce::jlimit (1, numNames, userIrIndex));
        return;
    }

    // The cab-index parameter kept its factory response through user mode, and the processor
    // goes back to it: the box shows it (its selection was cleared for the user text).
    irMode = IrMode::factory;
    processor.selectCabFactoryIR (cabNumber);
    clearComboText();
    comboBox->setSelectedId (parameterFactoryId (1), juce::sendNotificationSync);
}

void CabSelector::returnBothCabsToFactory()
{
    // The callback runs only when the other cabinet was on a user file and so really changed.
    setIrMode (IrMode::factory);

    if (processor.getCabUserIRIndex (otherCabNumber()) < 1)
        return;

    processor.selectCabFactoryIR (otherCabNumber());

    if (onOtherCabChanged)
        onOtherCabChanged();
}

void CabSelector::selectPrevious()
{
    startFlash();

    if (irMode == IrMode::user)
    {
        const auto m = processor.getUserIRNames().size();

        // Wraps round: from position 1 of a 4-entry bank this goes to 4, and with an empty bank
        // nothing changes.
        if (m > 0)
            selectUserIr (userIrIndex < 2 ? m : userIrIndex - 1);
        return;
    }

    const auto id = comboBox->getSelectedId();
    // Wraps round: from id 1 this goes to the last factory id.
    selectFactoryIr (id == 1 ? getNumFactoryIrs() : id - 1);
}

void CabSelector::selectNext()
{
    startFlash();

    if (irMode == IrMode::user)
    {
        const auto m = processor.getUserIRNames().size();

        // Wraps round: from position 4 of a 4-entry bank this goes back to 1.
        if (m > 0)
            selectUserIr (userIrIndex < m ? userIrIndex + 1 : 1);
        return;
    }

    const auto id = comboBox->getSelectedId();
    selectFactoryIr (id == getNumFactoryIrs() ? 1 : id + 1);
}

//==============================================================================
void CabSelector::startFlash()
{
    flashStartMs = UiClock::nowMs();
    repaint();
}

bool CabSelector::isFlashing (juce::uint32 nowMs) const
{
    // A stamp of 0 means no flash is running.
    return flashStartMs != 0 && UiClock::elapsedMs (flashStartMs, nowMs) < flashMs;
}

void CabSelector::paintOverChildren (juce::Graphics& g)
{
    if (flashStartMs == 0)
        return;

    const auto t = UiClock::elapsedMs (flashStartMs, UiClock::nowMs());

    if (t >= flashMs)
    {
        // The stamp is cleared, so later paints return at once until the next startFlash.
        flashStartMs = 0;
        return;
    }

    const auto rise = t < flashInMs ? (float) t / (float) flashInMs
                                    : 1.0f - (float) (t - flashInMs) / (float) (flashMs - flashInMs);
    // Rounded like the pill the arrows and the box make, so no square corner lights up.
    g.setColour (juce::Colours::white.withAlpha (0.4f * juce::jlimit (0.0f, 1.0f, rise)));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), pillCornerRadius);
}

void CabSelector::resized()
{
    const auto h = getHeight();
    previousButton.setBounds (0, 0, arrowWidth, h);
    comboBox->setBounds (arrowWidth, 0, comboWidth, h);
    nextButton.setBounds (arrowWidth + comboWidth, 0, arrowWidth, h);
}

//==============================================================================
void CabSelector::setMenuOpen (bool open)
{
    menuOpen = open;

    for (auto* part : std::initializer_list<juce::Component*>{ comboBox.get(), &previousButton, &nextButton })
        setHoverForced (*part, open);

    repaint();
}

huxDSP::presets::SharedMenuRequest CabSelector::makeIrMenuRequest()
{
    huxDSP::presets::SharedMenuRequest request;
    request.parent = getTopLevelComponent();
    request.anchor = request.parent->getLocalArea (this, comboBox->getBounds());
    // The anchor is nudged 22 px right when the box lies in the parent's left half, otherwise 24
    // px left.
    request.anchor.translate (request.anchor.getCentreX() < request.parent->getWidth() / 2 ? 22 : -24, 0);

    const juce::Component::SafePointer<CabSelector> safeThis (this);
    // Menu actions may run after the selector is gone; each one checks the SafePointer and does
    // nothing then.
    const auto withSelector = [safeThis] (std::function<void (CabSelector&)> action) {
        return [safeThis, action] {
            if (auto* selector = safeThis.getComponent())
                action (*selector);
        };
    };

    request.items.push_back ({ "Select User IRs", false, false, true, withSelector ([] (CabSelector& s) { s.chooseUserIrs(); }) });
    request.items.push_back ({ "Reload Factory IRs", false, false, true, withSelector ([] (CabSelector& s) {
                                   s.comboBox->repaint();
                                   s.returnBothCabsToFactory(); }) });
    // This row, with no text and no action, is the separator that entryRowOffset counts.
    request.items.push_back ({ {}, false, true, true, {} });

    if (irMode == IrMode::user)
    {
        const auto names = processor.getUserIRNames();
        // The ticked row is clamped into the bank. With position 4 and 2 names, entry 2 is ticked
        // and initialRow is 4.
        const auto d = juce::jlimit (1, juce::jmax (1, names.size()), userIrIndex);
        request.initialRow = d + entryRowOffset;

        for (int position = 1; position <= names.size(); ++position)
            request.items.push_back ({ names[position - 1], position == d, false, true, withSelector ([position] (CabSelector& s) {
                                           s.selectUserIr (position);
                                           s.startFlash(); }) });
    }
    else
    {
        // As in user mode, an unselected box (id 0) ticks entry 1.
        const auto d = juce::jlimit (1, getNumFactoryIrs(), comboBox->getSelectedId());
        request.initialRow = d + entryRowOffset;

        for (int position = 1; position <= getNumFactoryIrs(); ++position)
            request.items.push_back ({ getFactoryIrName (position), position == d, false, true, withSelector ([position] (CabSelector& s) {
                                           s.selectFactoryIr (position);
                                           s.startFlash(); }) });
    }

    // Dismissal clears menuOpen, so the next click can open the menu again.
    request.onDismiss = withSelector ([] (CabSelector& s) { s.setMenuOpen (false); });
    return request;
}

void CabSelector::showIrMenu()
{
    // A click on an open menu does not open a second one, though CabComboBox::mouseDown has
    // already started a flash.
    if (menuOpen)
        return;

    auto request = makeIrMenuRequest();
    setMenuOpen (true);
    // The box is kept, so the destructor can close a menu still showing.
    menuBox = huxDSP::presets::showSharedMenu (std::move (request));
}

//==============================================================================
void CabSelector::chooseUserIrs()
{
    // A scan of an earlier choice stops before the new chooser opens.
    scanner.cancel();

    // JUCE's own dialog: the native ones on Linux cannot pick files and folders in one go.
    fileChooser = std::make_unique<juce::FileChooser> ("Select IR files or a folder (.wav/.aif/.aiff)",
                                                       UserIrChooserFolder::startFolder (processor.getUserIRPaths()),
                                                       "*.wav;*.aif;*.aiff",
                                                       false,
                                                       false);

    const juce::Component::SafePointer<CabSelector> safeThis (this);
    // The chooser stays owned by fileChooser until its results are handled. If the selector was
    // deleted meanwhile, the results are dropped.
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectDirectories | juce::FileBrowserComponent::canSelectMultipleItems,
                              [safeThis] (const juce::FileChooser& chooser) {
                                  const auto results = chooser.getResults();
                                  if (auto* selector = safeThis.getComponent())
                                      selector->handleChosenIrFiles (results);
                              });
}

void CabSelector::handleChosenIrFiles (const juce::Array<juce::File>& results)
{
    // The folder is remembered even when the choice holds nothing loadable.
    UserIrChooserFolder::remember (results);
    auto chosen = collectChosenIrFiles (results);

    if (chosen.paths.isEmpty() && chosen.preferredPath.isEmpty())
    {
        fileChooser.reset();

        // A cancelled chooser returns no results and so shows no notice.
        if (! results.isEmpty())
        {
            const auto notice = UserIrNotice::nothingToLoad (results);
            showNotice (notice.title, notice.message);
        }
        return;
    }

    const juce::Component::SafePointer<CabSelector> safeThis (this);
    // The chooser stays alive until the scan ends, and the chosen path travels with the callback
    // for the notice.
    scanner.start (std::move (chosen.paths), chosen.preferredPath, [safeThis, chosenPath = chosen.preferredPath] (std::shared_ptr<UserIrScanner::Result> result) {
        if (auto* selector = safeThis.getComponent())
            selector->onUserIrScanFinished (*result, chosenPath); });
}

void CabSelector::onUserIrScanFinished (UserIrScanner::Result& result, const juce::String& chosenPath)
{
    // A result that a newer choice overtook changes nothing, the newer chooser included.
    if (! scanner.isCurrent (result))
        return;

    fileChooser.reset();
    const auto notice = UserIrNotice::afterScan (result, chosenPath);

    // A file the player did not pick never replaces the one that was picked.
    if (result.irs.empty() || result.preferredRefusal.has_value())
    {
        if (notice.has_value())
            showNotice (notice->title, notice->message);
        return;
    }

    // The bank is shared: the other cabinet's position may name another file in the new one.
    const auto otherCab = otherCabNumber();
    // The other cabinet's path is looked up in the old bank, because its index refers to that
    // bank.
    const auto otherIndex = processor.getCabUserIRIndex (otherCab);
    const auto oldPaths = processor.getUserIRPaths();
    const auto otherPath = otherIndex >= 1 && otherIndex <= oldPaths.size() ? oldPaths[otherIndex - 1] : juce::String();

    // The count is taken before result.irs is moved into the processor.
    const auto numLoaded = (int) result.irs.size();
    processor.setUserIRBank (std::move (result.irs));

    if (otherIndex >= 1)
    {
        // The other cabinet follows its file. If it played old entry 2, "x.wav", and the new bank
        // holds "x.wav" at 5, it moves to 5; if the file is absent, it goes back to factory.
        if (const auto moved = AmpCore::indexOfUserIRPath (processor.getUserIRPaths(), otherPath); moved > 0)
            processor.selectCabUserIR (otherCab, moved);
        else
            processor.selectCabFactoryIR (otherCab);
    }

    // The scanner's preferred position is clamped into the new bank, and setIrMode then selects it
    // through selectUserIr.
    userIrIndex = juce::jlimit (1, numLoaded, result.preferredPosition);
    setIrMode (IrMode::user);

    // This runs after every published bank, even when the other cabinet was on its factory
    // response.
    if (onOtherCabChanged)
        onOtherCabChanged();

    if (notice.has_value())
        showNotice (notice->title, notice->message);
}

void CabSelector::showNotice (const juce::String& title, const juce::String& message)
{
    auto* host = findParentComponentOfClass<juce::AudioProcessorEditor>();
    juce::Component* const hostComponent = host != nullptr ? host : getTopLevelComponent();

    // The dialog owner is built for one host component, so it is rebuilt when the host changes or
    // has gone.
    if (notices == nullptr || noticeHost.getComponent() != hostComponent)
    {
        notices = std::make_unique<huxDSP::presets::ModalDialogOwner> (*hostComponent);
        noticeHost = hostComponent;
    }

    huxDSP::presets::showOk (*notices, title, message, {});
}
