#pragma once

#include "presets/PresetController.h"

namespace huxDSP::presets
{
/** The drawing shared by the preset popup and the shared menu. Message thread. */

/** A white tick (2 px, rounded) inside r. */
void drawTickMark (juce::Graphics& g, juce::Rectangle<float> r);

/** The outline of a folder (1.6 px, white at the given opacity) in the square centred in r. */
void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> r, float opacity);

/** A row's rounded highlight, inset 4 px at the sides and 2 px at top and bottom. */
void fillPopupRowBackground (juce::Graphics& g, int width, int height, juce::Colour colour);

/** The popup's shadowed panel over bounds, tinted by the style's popup base. */
void paintPopupPanel (juce::Graphics& g, juce::Rectangle<int> bounds, const Controller::Style& style);

/** Row height, transparent background and outline, and the popups' scroll-bar colours. */
void stylePopupListBox (juce::ListBox& listBox, int rowHeight);

/** Where a list box sits inside a popup of the given size. */
juce::Rectangle<int> popupListBounds (int width, int height);
} // namespace huxDSP::presets
