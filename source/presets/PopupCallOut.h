#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace huxDSP::presets
{
/** The call-out boxes that carry the preset popup and the shared menu. The popups draw their own
    panel, so the boxes draw nothing and have no border. Message thread.
*/

/** The look of the preset popup's box: no background, border 0. Lives until the program exits. */
juce::LookAndFeel& getPresetPopupCalloutLookAndFeel();

/** The same look, for the shared menu's boxes. */
juce::LookAndFeel& getSharedMenuCalloutLookAndFeel();

/** The nearest call-out box holding the component, or null. */
juce::CallOutBox* findEnclosingCallOutBox (juce::Component& component);

/** Asks the enclosing call-out box, if any, to close: JUCE posts the request, so the box goes
    after the current event has been handled. */
void dismissEnclosingCallOutBox (juce::Component& component);
} // namespace huxDSP::presets
