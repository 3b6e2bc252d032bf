#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of the editor's four tab views: a component that paints an optional background
    picture stretched over its whole area (aspect ratio not kept), or solid black without one.
    Message thread.
*/
class TabView : public juce::Component
{
public:
    /** The background is decoded (through the image cache) from the given bytes, typically an
        embedded PNG; null data or a size of 0 means no background. */
    TabView (const void* imageData, int imageDataSize);
    ~TabView() override;

    void paint (juce::Graphics&) override;

private:
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabView)
};
