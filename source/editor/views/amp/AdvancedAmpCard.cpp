/*
 * Paints the advanced card as the default shadowed panel, with 12-pixel corners and both shadows
 * dropped lower.
 */
#include "editor/views/amp/AdvancedAmpCard.h"

#include "ui/lookandfeel/ShadowedPanel.h"

void AmpView::AdvancedAmpCard::paint (juce::Graphics& g)
{
    auto style = makeDefaultPanelStyle();
    style.cornerRadius = 12.0f;
    style.shadowA.offsetY = 14.0f;
    style.shadowB.offsetY = 4.0f;
    drawShadowedPanel (g, getLocalBounds().toFloat(), style);
}
