#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Click flashes for any framework component, kept outside the component: after a trigger the
    flash amount rises linearly from 0 to 1 over 50 ms and falls back to 0 over 300 ms, on the
    UiClock. Look-and-feels read the amount while painting; the editor's tick sweeps the flashes.
    Message thread.
*/

/** Starts the component's flash from 0 now (restarting a running one) and repaints it. */
void triggerFlash (juce::Component& component);

/** The component's flash amount, 0 ... 1; 0 without a running flash. */
float getFlashAmount (const juce::Component& component);

/** Repaints the components whose flash runs and drops finished flashes and deleted components. */
void sweepClickFlashes();
