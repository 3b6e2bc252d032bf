#pragma once

#include "../cab/CabSlot.h"
#include "AmpChainState.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

struct ParameterSnapshot;

/** The guitar path of one audio channel: input gain and high-pass, gate, compressor,
    overdrive and boost pedals, the glean or 7170 preamp with its tone stack, the power amp
    with sag, presence and depth, two cabinets with delay, level, phase and blend, a short
    room, and the click-free fades between channels and bypass states.

    Mono and in place. prepare() and reset() run while no audio is processed; setParameters()
    and process() on the audio thread, which never allocates or locks. Switches and levels
    move through ramps, so no parameter change is heard as a step. */
class AmpChain : private AmpChainState
{
public:
    AmpChain();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    /** As reset(), but the cabs keep their responses and hand-overs and forget only what they
        heard: the chain starts afresh as after prepare. Audio thread, no allocation. */
    void forgetTails() noexcept;

    /** Plays on as after a long silence, with the responses the cabs hold: every stage cleared,
        the cabs at full level, and every ramp takes the target that the next settings and the
        next process give it at once. Audio thread, no allocation. */
    void restartAfterSilence() noexcept;

    /** Takes over the other chain's whole running state, the cabs' included, so that both give
        the same samples for the same input from here on: a chain that stopped while the other
        went on comes back without a trace of where it stopped. Both chains prepared alike with
        the same responses; audio thread, no allocation. */
    void takeOverFrom (const AmpChain& other) noexcept;

    /** Once per full parameter refresh: targets, designs, room; the first call after prepare
        or reset jumps the gate mix, tone, amp-on, cab-bypass and room ramps. */
    void setParameters (const ParameterSnapshot& p, double sampleRate) noexcept;

    /** One channel, at most the prepared block size. Non-finite input samples are treated as
        silence and samples beyond +60 dBFS are held there. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context, const ParameterSnapshot& p) noexcept;

    //==============================================================================
    // Cab selection and loading; cab is 1 or 2 (anything but 2 means cab 1).

    /** The factory responses both slots load from; before prepare, once. */
    void setFactoryIrs (const std::vector<CabSlot::FactoryIr>& irs);

    /** Selects factory responses; any thread. */
    void setFactoryIrIndices (int cab1Index, int cab2Index) noexcept;

    void setUserIrBank (AmpCore::UserIRBank* bank) noexcept;
    /** Both slots share transforms through shared (see CabConvolver); before prepare. */
    void shareCabTransformsThrough (CabConvolver::SharedTransforms* shared) noexcept
    {
        cabSlot1.shareTransformsThrough (shared);
        cabSlot2.shareTransformsThrough (shared);
    }
    int getUserIrIndex (int cab) const noexcept;
    void setUserIrIndex (int cab, int position) noexcept;
    void clearUserIrIndex (int cab) noexcept;

    /** Loads changed selections into the standby engines (see CabSlot::update). */
    void updateCabSlots (CabSlot::Contention contention = CabSlot::Contention::leaveToOther);

    /** For a chain that stands while another plays for it: its cab slots take up the responses
        they were handed as if they played, so that they keep up with the selection. Audio thread. */
    void advanceCabHandOvers (int numSamples) noexcept;

    /** Loads the selected responses into both engines of each slot and fades them in; while no block runs. */
    void resetCabSlots (int cab1Index, int cab2Index);

    CabSlot& getCabSlot (int cab) noexcept { return cab == 2 ? cabSlot2 : cabSlot1; }
    const CabSlot& getCabSlot (int cab) const noexcept { return cab == 2 ? cabSlot2 : cabSlot1; }

private:
    friend struct AmpChainTestAccess;

    CabSlot cabSlot1, cabSlot2;

    // Scratch of one block: dry copies, side paths, the cabs' inputs, per-sample envelopes; of
    // two blocks: the arguments of the biased stages' tanhs.
    std::vector<float> ampBypassDry, cab1Buffer, cab2Buffer, scratchA, scratchB, envelope, djentValues, roomWet, tanhPairs;

    //==============================================================================
    void processPiece (float* x, int n, const ParameterSnapshot& p) noexcept;
    /** Every stage from the input gain to the channel fade, on the channel that runs. */
    void processStages (float* x, int n, const ParameterSnapshot& p) noexcept;

    void updateChannelFade (bool requested7170) noexcept;
    void applyChannelFade (float* x, int n) noexcept;
    void processInputHighPass (float* x, int n, const ParameterSnapshot& p) noexcept;

    void processAmpRegion (float* x, int n, const ParameterSnapshot& p) noexcept;
    void processGleanPreamp (float* x, int n, const ParameterSnapshot& p, bool toneRamping) noexcept;
    void process7170Preamp (float* x, int n, const ParameterSnapshot& p, bool toneRamping) noexcept;
    void processPowerAmp (float* x, int n, const ParameterSnapshot& p, float presenceValue, float depthValue, bool toneRamping) noexcept;
    void processCabinets (float* x, int n, const ParameterSnapshot& p) noexcept;
    void processRoom (float* x, int n, const ParameterSnapshot& p) noexcept;

    /** What prepare sets, but for the sizes and the cab slots: for the prepared rate. */
    void resetStages() noexcept;
    /** Every ramp of the chain and its pedals takes new targets at once, or glides again. */
    void setRampsSettling (bool shouldSettle) noexcept;
    void updateVoicingFilters (const ParameterSnapshot& p) noexcept;
    void designFixedFilters() noexcept;
    void clearFilterStates() noexcept;
    /** What the first call after prepare or reset sets up again: the snapped ramps, the grids. */
    void clearFirstCallState() noexcept;
    void invalidateCaches() noexcept;
    void applyMidFilter (float* x, int n, bool toneRamping) noexcept;
    /** While the tone ramps: design (bass, mid, treble) with the values the low part took for
        each sample of this piece, then that sample through filter. */
    template <typename Design, typename Filter>
    void followToneRamps (float* x, int n, Design&& design, Filter&& filter) noexcept;
    /** The resonance, presence and cut peaks for the 6L6 blend r (0 EL84 .. 1 6L6); designed
        again only when an input changed. */
    void designPowerEq (float r, float presenceValue, float depthValue, bool is7170) noexcept;
};
