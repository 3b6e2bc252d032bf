#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One tab of the editor's header: a picture button with an icon for an active tab and one for
    a bypassed tab, a soft white hover glow (through the hover fades, so the editor's tick
    animates it) and three callbacks whose meaning the editor decides. A press calls onClick,
    or onRightClick for the right button or any press with ctrl held; the second press of a
    double-click calls onClick again, then onDoubleClick follows. Message thread.
*/
class TabButton : public juce::Component
{
public:
    TabButton();
    ~TabButton() override;

    std::function<void()> onClick;
    std::function<void()> onDoubleClick;
    std::function<void()> onRightClick;

    /** The icons of a bypassed and of an active tab; an invalid image draws nothing. */
    void setIcons (const juce::Image& offIcon, const juce::Image& onIcon);

    /** A bypassed tab shows its off icon. */
    void setBypassed (bool shouldBeBypassed);
    bool isBypassed() const noexcept { return bypassed; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    bool bypassed = false;
    juce::Image offIcon, onIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabButton)
};
