/*
 * Ties a tuner panel to the processor for the session's lifetime. The constructor wires the
 * panel's callbacks, pushes the remembered mute to both the panel and the processor, and then
 * starts the tuner. The destructor saves the panel's mute back, stops the tuner and clears the
 * output mute.
 */
#include "editor/TunerSession.h"

#include "processor/GaldrenAudioProcessor.h"

TunerSession::TunerSession (GaldrenAudioProcessor& p, bool& remembered, std::function<void()> onClose, TunerComponent::Clock clock)
    : processor (p),
      rememberedMute (remembered),
      panel ([&p] { return makeTunerReading (p.getTunerResult()); }, std::move (onClose), std::move (clock))
{
    panel.getReferenceHz = [&p] { return p.getTunerReferencePitch(); };
    panel.setReferenceHz = [&p] (float hz) { p.setTunerReferencePitch (hz); };
    panel.setFastModeHandlers ([&p] { return p.getTunerFastMode(); },
                               [&p] (bool on) { p.setTunerFastMode (on); });

    panel.setMuteOn (rememberedMute);
    processor.tunerMutesOutput = rememberedMute;
    panel.onMuteChanged = [this] (bool on) {
        rememberedMute = on;
        processor.tunerMutesOutput = on;
    };

    // Started last, once the mute is already in place.
    processor.startTuner();
}

TunerSession::~TunerSession()
{
    // Saved before the tuner stops; the output mute is then cleared whatever was saved.
    rememberedMute = panel.isMuteOn();
    processor.stopTuner();
    processor.tunerMutesOutput = false;
}
