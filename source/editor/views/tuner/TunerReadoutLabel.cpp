#include "editor/views/tuner/TunerReadoutLabel.h"

#include <cmath>

namespace
{
/** The middle part of line, as many pixels short of its start as of its end, that holds ink; at
    most the whole line. */
juce::Range<int> middleHolding (juce::Range<int> line, juce::Range<int> ink)
{
    const auto twiceMiddle = line.getStart() + line.getEnd();
    auto length = juce::jmax (twiceMiddle - 2 * ink.getStart(), 2 * ink.getEnd() - twiceMiddle, 0);
    length = juce::jmin (line.getLength(), length + std::abs (line.getLength() - length) % 2);
    return juce::Range<int>::withStartAndLength (line.getStart() + (line.getLength() - length) / 2, length);
}

/** Bounds for a centred label that draw its text as the label would draw it filling line (the
    same centre and parity give the same layout): the text's ink with a pixel for its shaded
    edges, and across, the room the layout needs not to squeeze the text, made symmetric about
    the line's centre. Empty for an empty text. */
juce::Rectangle<int> computeAreaAroundInk (juce::Label& label, juce::Rectangle<int> line)
{
    // As LookAndFeel_V2::drawLabel lays the text out.
    auto& lnf = label.getLookAndFeel();
    const auto font = lnf.getLabelFont (label);
    const auto border = lnf.getLabelBorderSize (label);
    const auto textArea = border.subtractedFrom (line);
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font,
                          label.getText(),
                          (float) textArea.getX(),
                          (float) textArea.getY(),
                          (float) textArea.getWidth(),
                          (float) textArea.getHeight(),
                          label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    if (glyphs.getNumGlyphs() == 0)
        return {};

    juce::Path outline;
    glyphs.createPath (outline);
    const auto ink = outline.getBounds().getSmallestIntegerContainer().expanded (1);
    const auto room = border.addedTo (glyphs.getBoundingBox (0, -1, true).getSmallestIntegerContainer());

    const auto across = middleHolding (line.getHorizontalRange(), ink.getHorizontalRange().getUnionWith (room.getHorizontalRange()));
    const auto down = middleHolding (line.getVerticalRange(), ink.getVerticalRange());
    return { across.getStart(), down.getStart(), across.getLength(), down.getLength() };
}
} // namespace

void TunerReadoutLabel::setLine (juce::Rectangle<int> newLine)
{
    line = newLine;
    inkAreas.clear();
    setBounds (areaAroundInk());
}

void TunerReadoutLabel::showText (const juce::String& text)
{
    if (text == getText())
        return;

    // Bounds as large as the line would repaint the whole line for every new text or colour.
    // They only grow: a new size asks the window system whether the window shows.
    setText (text, juce::dontSendNotification);

    // The text repainted the old bounds; grown ones are repainted whole, also where the label
    // does not show (yet) and a new size repaints nothing.
    if (const auto area = getBounds().getUnion (areaAroundInk()); area != getBounds())
    {
        setBounds (area);
        repaint();
    }
}

void TunerReadoutLabel::setTextColour (juce::Colour colour)
{
    if (colour == textColour)
        return;

    textColour = colour;
    repaint();
}

juce::Rectangle<int> TunerReadoutLabel::areaAroundInk()
{
    // Laying a text out and taking its outline's bounds costs about as much as drawing it.
    if (const auto known = inkAreas.find (getText()); known != inkAreas.end())
        return known->second;

    if (inkAreas.size() >= maxRememberedAreas)
        inkAreas.clear();
    return inkAreas[getText()] = computeAreaAroundInk (*this, line);
}
