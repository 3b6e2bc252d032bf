#pragma once

#include "editor/views/tuner/TunerComponent.h"

class GaldrenAudioProcessor;

/** An open tuner, as the editor owns it: the tuner panel wired to the processor (readings,
    reference pitch, fast mode, MUTE), with the processor's tuner running and muting the output
    as MUTE says.

    It starts the tuner when it is made and stops it when it goes, whichever way it ends (the
    tuner toggle, or the editor closing while the tuner is open): the tuner thread stops, the
    output mute clears, and MUTE's state goes back into the editor's remembered setting, which
    the next opening starts from. That bool must outlive the session. The owner adds the panel
    to its window. Message thread.
*/
class TunerSession
{
public:
    TunerSession (GaldrenAudioProcessor& processor, bool& rememberedMute, std::function<void()> onClose, TunerComponent::Clock clock = {});
    ~TunerSession();

    TunerComponent& getPanel() noexcept { return panel; }

private:
    GaldrenAudioProcessor& processor;
    bool& rememberedMute;
    TunerComponent panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerSession)
};
