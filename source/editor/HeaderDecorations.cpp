#include "editor/HeaderDecorations.h"

#include "presets/PresetBar.h"
#include "presets/PresetController.h"
#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/lookandfeel/UiClock.h"

namespace
{
constexpr int barHighlightMs = 300;
} // namespace

GaldrenAudioProcessorEditor::HeaderDecorations::HeaderDecorations (GaldrenAudioProcessorEditor& owner)
    : editor (owner)
{
    setInterceptsMouseClicks (false, false);
}

GaldrenAudioProcessorEditor::HeaderDecorations::~HeaderDecorations() = default;

void GaldrenAudioProcessorEditor::HeaderDecorations::paint (juce::Graphics& g)
{
    paintBarHighlight (g);
    paintSelectedTabDot (g);
    paintLogo (g);
    paintTunerIcon (g);
}

void GaldrenAudioProcessorEditor::HeaderDecorations::paintBarHighlight (juce::Graphics& g)
{
    if (editor.barClickMs == 0)
        return;

    const auto elapsed = UiClock::elapsedMs (editor.barClickMs, UiClock::nowMs());
    if (elapsed >= barHighlightMs)
    {
        editor.barClickMs = 0;
        return;
    }

    const auto alpha = juce::jlimit (0.0f, 1.0f, 1.0f - (float) elapsed / (float) barHighlightMs) * 0.3f;
    g.setColour (Palette::flashFill.withAlpha (alpha));
    g.fillRoundedRectangle (getLocalArea (&editor, editor.presetController->getBar().getBounds()).toFloat(), 12.0f);
}

void GaldrenAudioProcessorEditor::HeaderDecorations::paintSelectedTabDot (juce::Graphics& g) const
{
    const auto tab = getLocalArea (&editor, editor.tabButtons[(size_t) editor.activeTab]->getBounds());
    g.setColour (juce::Colours::white);
    g.fillEllipse ((float) (tab.getX() + tab.getWidth() / 2 - 4), (float) (tab.getY() - 16), 8.0f, 8.0f);
}

void GaldrenAudioProcessorEditor::HeaderDecorations::paintLogo (juce::Graphics& g) const
{
    const auto& button = editor.logoButton;
    const auto bounds = getLocalArea (&editor, button.getBounds());
    if (editor.logoImage.isValid())
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (bounds);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (editor.logoImage, bounds.toFloat());
    }

    const auto hover = getHoverAmount (button, button.isMouseOver (true));
    if (hover > 0.001f)
    {
        g.setColour (Palette::darkShade.withAlpha (hover * 0.8f));
        g.fillRect (bounds);
    }
}

void GaldrenAudioProcessorEditor::HeaderDecorations::paintTunerIcon (juce::Graphics& g) const
{
    if (! editor.tunerIcon.isValid() || editor.infoCard != nullptr)
        return;

    const auto centre = getLocalArea (&editor, editor.tunerButton.getBounds()).toFloat().getCentre();
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (editor.tunerIcon, juce::Rectangle<float> (centre.x - 12.0f, centre.y - 12.0f, 24.0f, 24.0f));
}
