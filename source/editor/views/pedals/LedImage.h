#pragma once

#include "editor/views/PedalsView.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A pedal's lamp: its picture, stretched over the lamp, shown while the watched foot switch is
    on. Clicking the lamp clicks the switch (the framework delivers that click on a later turn of
    the message loop). The watched button must outlive the lamp. Message thread. */
class PedalsView::LedImage : public juce::Component,
                             private juce::Button::Listener
{
public:
    LedImage (juce::Button& watchedButton, juce::Image lampImage);
    ~LedImage() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;

    juce::Button& watched;
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedImage)
};
