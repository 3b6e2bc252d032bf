/*
 * Paints a tab as its active or bypassed icon, stretched over the bounds, under a white glow whose
 * alpha follows the hover fade. Mouse presses are routed to the three callbacks.
 */
#include "ui/lookandfeel/TabButton.h"

#include "ui/lookandfeel/HoverFades.h"

namespace
{
constexpr float glowPeakAlpha = 0.15f;
constexpr float glowCornerRadius = 3.0f;

void callIfSet (const std::function<void()>& callback)
{
    if (callback != nullptr)
        callback();
}
} // namespace

TabButton::TabButton()
{
    registerHover (*this, false);
}

TabButton::~TabButton() = default;

void TabButton::setIcons (const juce::Image& newOffIcon, const juce::Image& newOnIcon)
{
    offIcon = newOffIcon;
    onIcon = newOnIcon;
    repaint();
}

void TabButton::setBypassed (bool shouldBeBypassed)
{
    bypassed = shouldBeBypassed;
    repaint();
}

void TabButton::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    if (const auto& icon = bypassed ? offIcon : onIcon; icon.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (icon, bounds, juce::RectanglePlacement::stretchToFit);
    }

    // A full hover gives alpha round(1 × 0.15 × 255) = 38 out of 255; a disabled tab shows no
    // glow.
    const auto hover = getHoverAmount (*this, isMouseOver (true));
    if (hover > 0.0f && isEnabled())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (hover * glowPeakAlpha * 255.0f)));
        g.fillRoundedRectangle (bounds, glowCornerRadius);
    }
}

void TabButton::mouseDown (const juce::MouseEvent& e)
{
    // A left press with ctrl held counts as a right click.
    callIfSet (e.mods.isRightButtonDown() || e.mods.isCtrlDown() ? onRightClick : onClick);
}

void TabButton::mouseDoubleClick (const juce::MouseEvent&)
{
    callIfSet (onDoubleClick);
}

// Repaints so that paint passes the new mouse-over state to getHoverAmount.
void TabButton::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void TabButton::mouseExit (const juce::MouseEvent&)
{
    repaint();
}
