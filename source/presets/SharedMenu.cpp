/*
 * Shows a general-purpose list menu in a call-out box, drawn with the preset popup's look.
 * showSharedMenu hands the request to a SharedMenuPopup, launches it in an asynchronous box,
 * restyles the box without arrow or border, places it again and fades it in. The popup draws and
 * handles the request's items and runs onDismiss from its destructor, which runs whenever the box
 * deletes it. closeSharedMenu ends the box's modal state and hides it, so its deletion follows.
 */
#include "presets/SharedMenu.h"

#include "presets/HoverListBox.h"
#include "presets/PopupCallOut.h"
#include "presets/PopupPainting.h"
#include "ui/lookandfeel/Fonts.h"

namespace huxDSP::presets
{
namespace
{
constexpr int minimumMenuWidth = 220;
constexpr int fadeInMs = 150;

int rowHeightFor (const SharedMenuRequest& request)
{
    // An override of 0 with a style row height of 28 gives 28; an override of 24 gives 24.
    return request.rowHeightOverride >= 1 ? request.rowHeightOverride : request.style.rowHeight;
}

class SharedMenuPopup : public juce::Component,
                        public juce::ListBoxModel
{
public:
    explicit SharedMenuPopup (SharedMenuRequest r)
        : request (std::move (r)), listBox ("SharedMenuList", this)
    {
        stylePopupListBox (listBox, rowHeightFor (request));
        addAndMakeVisible (listBox);

        const auto numItems = (int) request.items.size();
        // At least 220 px wide; with row height 28, maxVisibleRows 8 and three items the height is
        // 28*3+8 = 92.
        setSize (juce::jmax (minimumMenuWidth, request.anchor.getWidth()),
                 rowHeightFor (request) * juce::jmin (request.style.maxVisibleRows, numItems) + 8);

        listBox.getViewport()->setViewPosition (0, 0);
        // Clamped into the item range: five items with initialRow 9 give 4, and no items give 0.
        const auto initialRow = juce::jlimit (0, juce::jmax (0, numItems - 1), request.initialRow);

        // Row 0 is already in view after the reset above.
        if (initialRow > 0)
            listBox.scrollToEnsureRowIsOnscreen (initialRow);
    }

    ~SharedMenuPopup() override
    {
        // Runs from the destructor, so it fires once however the menu closes.
        if (request.onDismiss)
            request.onDismiss();
    }

    void paint (juce::Graphics& g) override
    {
        paintPopupPanel (g, getLocalBounds(), request.style);
    }

    void resized() override
    {
        listBox.setBounds (popupListBounds (getWidth(), getHeight()));
    }

    int getNumRows() override
    {
        return (int) request.items.size();
    }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool) override
    {
        if (row < 0 || row >= (int) request.items.size())
            return;

        const auto& item = request.items[(size_t) row];

        // Separators take no tick, hover shading or click.
        if (item.separator)
        {
            g.setColour (request.style.separatorColour.withAlpha ((juce::uint8) 0x59));
            g.fillRect (14.0f, (float) height * 0.5f, (float) juce::jmax (0, width - 28), 1.0f);
            return;
        }

        // Ticked rows are highlighted; disabled rows get no hover shading.
        if (item.ticked)
            fillPopupRowBackground (g, width, height, request.style.rowSelected);
        else if (row == listBox.getHoveredRow() && item.enabled)
            fillPopupRowBackground (g, width, height, request.style.rowHover.withAlpha ((juce::uint8) 0xd9));

        const auto textColour = item.enabled ? juce::Colours::white : juce::Colours::white.withAlpha ((juce::uint8) 0x59);
        const auto u = juce::jmax (0, width - 20);
        g.setFont (getMontserratMediumFont (18.0f));

        if (item.ticked)
        {
            const auto m = juce::jmin (u, 16);
            drawTickMark (g, { 12.0f, 6.0f, (float) juce::jmax (0, m - 4), (float) juce::jmax (0, height - 12) });
            g.setColour (textColour);
            g.drawText (item.text, m + 10, 0, u - m, height, juce::Justification::centredLeft, true);
        }
        else
        {
            g.setColour (textColour);
            g.drawText (item.text, 10, 0, u, height, juce::Justification::centredLeft, true);
        }
    }

    void listBoxItemClicked (int row, const juce::MouseEvent&) override
    {
        if (row < 0 || row >= (int) request.items.size())
            return;

        const auto& item = request.items[(size_t) row];

        // Clicks on separators and disabled items leave the menu open.
        if (item.separator || ! item.enabled)
            return;

        // The action may open a window of its own; the box goes once this event is over.
        if (item.action)
            item.action();

        dismissEnclosingCallOutBox (*this);
    }

private:
    SharedMenuRequest request;
    HoverListBox listBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedMenuPopup)
};
} // namespace

juce::Component::SafePointer<juce::CallOutBox> showSharedMenu (SharedMenuRequest request)
{
    // Copied out before the request is moved into the popup.
    auto* parent = request.parent;
    const auto anchor = request.anchor;
    auto& box = juce::CallOutBox::launchAsynchronously (std::make_unique<SharedMenuPopup> (std::move (request)), anchor, parent);

    box.setLookAndFeel (&getSharedMenuCalloutLookAndFeel());
    box.setArrowSize (0.0f);
    // Placed again now that the box has no border: it was sized with the default one.
    box.updatePosition (anchor, parent != nullptr ? parent->getLocalBounds() : juce::Desktop::getInstance().getDisplays().getDisplayForRect (anchor)->userArea);
    // Starts invisible and fades in over 150 ms.
    box.setAlpha (0.0f);
    // The click that dismisses the box does not also reach the component beneath it.
    box.setDismissalMouseClicksAreAlwaysConsumed (true);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, fadeInMs);
    return &box;
}

void closeSharedMenu (juce::Component::SafePointer<juce::CallOutBox>& box)
{
    if (auto* open = box.getComponent())
    {
        // Leaving modal state and hiding lets the box close at once, even though its deletion
        // follows later.
        open->exitModalState (0);
        open->setVisible (false);
    }

    // Cleared so the caller no longer points at a box that is going away.
    box = nullptr;
}
} // namespace huxDSP::presets
