/*
 * Supplies look-and-feels that draw JUCE call-out boxes with no background and no border, and
 * finds or closes the box enclosing a component by walking up its parents.
 */
#include "presets/PopupCallOut.h"

namespace huxDSP::presets
{
namespace
{
class TransparentCalloutLnf : public juce::LookAndFeel_V4
{
public:
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override {}
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 0; }
};
} // namespace

juce::LookAndFeel& getPresetPopupCalloutLookAndFeel()
{
    // Built on first use and kept until exit; each getter owns a separate instance of the same
    // class.
    static TransparentCalloutLnf look;
    return look;
}

juce::LookAndFeel& getSharedMenuCalloutLookAndFeel()
{
    static TransparentCalloutLnf look;
    return look;
}

juce::CallOutBox* findEnclosingCallOutBox (juce::Component& component)
{
    return component.findParentComponentOfClass<juce::CallOutBox>();
}

void dismissEnclosingCallOutBox (juce::Component& component)
{
    if (auto* box = findEnclosingCallOutBox (component))
        box->dismiss();
}
} // namespace huxDSP::presets
