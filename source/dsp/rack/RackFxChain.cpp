/*
 * Runs the rack's delay, chorus and reverb in place on up to two channels, and turns each
 * parameter snapshot into their settings. applySettings, reached through updateSettings or
 * followSettings, compares the snapshot with the previous* fields so each effect is started or
 * faded on its power edges, and glides the synced delay tempo toward a new host tempo. process
 * copies the dry input when the bypass mix is not fully wet, runs processEffects in pieces cut at
 * chorus position switches, then blends dry and wet per sample. processDelay reads the tempo glide
 * on tempoGrid, so new delay times fall on the same samples whatever the host's block size.
 * prepare must come before the other calls; prepare and reset both forget the power edges and the
 * tempo.
 */
#include "RackFxChain.h"
#include "dsp/shared/ScopedFlushDenormals.h"

namespace
{
constexpr double defaultBpm = 120.0;
constexpr double tempoGlideSeconds = 0.3f; // widened from float: 13230 steps at 44.1 kHz, not 13229
} // namespace

void RackFxChain::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    maximumBlockSize = spec.maximumBlockSize;

    // A 10 ms ramp that starts at 1, fully processed, so nothing fades in after prepare.
    bypassMix.reset (sampleRate, 0.01);
    bypassMix.setCurrentAndTargetValue (1.0f);

    // At least two channels, because process copies up to two block channels even when the spec
    // reports mono; sized to the largest block so process never allocates.
    dryBuffer.setSize (std::max (2, static_cast<int> (spec.numChannels)), static_cast<int> (maximumBlockSize));
    dryBuffer.clear();
    // One clamped mix value per sample of the largest block, filled by process.
    bypassValues.assign (maximumBlockSize, 0.0f);
    tempoGlide.reset (sampleRate, tempoGlideSeconds);

    delay.prepare (spec);
    reverb.prepare (spec);
    chorus.prepare (spec);

    // With previousSync false, the first snapshot after prepare cannot count as a division change.
    previousDivision = 0;
    previousSync = false;
    forgetPowerStates();
    resetTempo();
}

void RackFxChain::reset() noexcept
{
    // Jumps to fully processed without a fade, as after prepare.
    bypassMix.setCurrentAndTargetValue (1.0f);
    dryBuffer.clear();
    delay.reset();
    reverb.reset();
    chorus.reset();
    // The effects were cleared, so any effect that is on gets start() on the next settings call,
    // and followSettings pushes every setting again.
    forgetPowerStates();
    resetTempo();
}

void RackFxChain::setSettling (bool shouldSettle) noexcept
{
    bypassMix.setSettling (shouldSettle);
    delay.setSettling (shouldSettle);
    reverb.setSettling (shouldSettle);
    chorus.setSettling (shouldSettle);
}

void RackFxChain::forgetPowerStates() noexcept
{
    // The effects were cleared: those that are on start again, as after construction.
    previousDelayOn = previousReverbOn = previousChorusOn = false;
    // Makes the next followSettings push every setting, as updateSettings does.
    settingsPushed = false;
}

void RackFxChain::resetTempo() noexcept
{
    tempoBpm = defaultBpm;
    tempoGlide.setCurrentAndTargetValue (static_cast<float> (defaultBpm));
    glidedBpm = static_cast<float> (defaultBpm);
    tempoGrid.reset();
    tempoStepsOwed = 0;
    // With tempoKnown false, the next settings call takes the host tempo at once instead of
    // gliding to it.
    tempoKnown = false;
}

double RackFxChain::hostTempo (const ParameterSnapshot& snapshot) noexcept
{
    // A host tempo that is not finite or not above 1 BPM is ignored: the last valid tempo stays,
    // and the default replaces it only if it is not above 1 either (NaN included).
    if (std::isfinite (snapshot.hostBpm) && snapshot.hostBpm > 1.0f)
        tempoBpm = snapshot.hostBpm;
    else if (! (tempoBpm > 1.0))
        tempoBpm = defaultBpm;

    return tempoBpm;
}

double RackFxChain::delayTimeMsAt (double bpm, const ParameterSnapshot& snapshot) noexcept
{
    auto time = static_cast<double> (snapshot.delayRackTime);

    if (snapshot.delayRackSync)
    {
        // An out-of-range division index is clamped to the first or last entry of the table.
        const auto division = juce::jlimit (0, static_cast<int> (RackDelay::delayDivisionBeats.size()) - 1, snapshot.delayRackDivision);
        // Milliseconds per beat times the division's beats: at 120 BPM a one-beat division gives
        // 60000 / 120 * 1 = 500 ms.
        time = 60000.0 / bpm * RackDelay::delayDivisionBeats[static_cast<size_t> (division)];
    }

    // The free time and the synced time are both held to the delay's range.
    return juce::jlimit (RackDelay::minTimeMs, RackDelay::maxTimeMs, time);
}

double RackFxChain::delayTimeMs (const ParameterSnapshot& snapshot) noexcept
{
    // Only a synced snapshot updates the remembered tempo; an unsynced one uses the stored value.
    return delayTimeMsAt (snapshot.delayRackSync ? hostTempo (snapshot) : tempoBpm, snapshot);
}

void RackFxChain::setDelayParameters (const ParameterSnapshot& snapshot) noexcept
{
    // The dB-to-gain conversion runs only when the level differs from the last call's.
    if (delayLevelDb.changed ({ snapshot.delayRackLevel }))
        delayLevelGain = juce::Decibels::decibelsToGain (snapshot.delayRackLevel, -100.0f); // 0 at -100 dB and below

    // Recorded so applySettings can tell when the glided tempo has moved since this push.
    delayParametersBpm = glidedBpm;
    // Uses the glided tempo, not the host tempo, so the synced time follows the glide step by
    // step.
    delay.setParameters (static_cast<float> (delayTimeMsAt (glidedBpm, snapshot)),
                         juce::jlimit (0.0f, 1.0f, snapshot.delayRackMix),
                         juce::jlimit (0.0f, 1.5f, snapshot.delayRackFeedback),
                         delayLevelGain,
                         juce::jlimit (0.0f, 1.0f, snapshot.delayRackModDepth),
                         snapshot.delayRackSync);
}

bool RackFxChain::tempoGliding() const noexcept
{
    // The ramp can reach its target during a skip before glidedBpm is read again at a grid point;
    // the second test keeps the glide running until glidedBpm has caught up.
    return tempoGlide.isSmoothing() || glidedBpm != tempoGlide.getTargetValue();
}

void RackFxChain::updateSettings (const ParameterSnapshot& snapshot, const juce::dsp::ProcessSpec& spec) noexcept
{
    applySettings (snapshot, spec, true);
}

void RackFxChain::followSettings (const ParameterSnapshot& snapshot, const juce::dsp::ProcessSpec& spec) noexcept
{
    // settingsPushed is false after prepare or reset, so the first call after either pushes
    // everything.
    applySettings (snapshot, spec, ! settingsPushed);
}

void RackFxChain::applySettings (const ParameterSnapshot& snapshot, const juce::dsp::ProcessSpec& spec, bool push) noexcept
{
    const auto rate = spec.sampleRate;

    // A target of 0 fades to the dry input, 1 to the processed signal.
    if (push)
        bypassMix.setTargetValue (snapshot.tabBypassSfx ? 0.0f : 1.0f);

    // Only the reverb's power-off edge is handled here: its tail rings out instead of stopping.
    if (! snapshot.reverbRackOn && previousReverbOn)
        reverb.beginTail();

    if (push)
    {
        reverb.setShimmer (juce::jlimit (0.0f, 1.0f, snapshot.reverbRackShimmer));
        reverb.updateSettings (snapshot);
        chorus.setLevels (snapshot.chorusRackRate, snapshot.chorusRackDepth, snapshot.chorusRackMix);
    }

    // A new host tempo glides in while the delay plays. The first settings after a reset, and a
    // silent delay, take it at once.
    if (! tempoKnown || snapshot.delayRackSync)
    {
        const auto bpm = static_cast<float> (hostTempo (snapshot));

        // No glide on the first settings after a reset, nor while the delay is off and has faded
        // out, since nothing of it would be heard.
        if (! tempoKnown || (! snapshot.delayRackOn && ! delay.isActive()))
        {
            tempoGlide.setCurrentAndTargetValue (bpm);
            glidedBpm = bpm;
            tempoStepsOwed = 0;
            tempoKnown = true;
        }
        else if (bpm != tempoGlide.getTargetValue())
        {
            // The glide so far is taken up to this sample; a new one starts here.
            tempoGlide.skip (tempoStepsOwed);
            tempoStepsOwed = 0;
            tempoGlide.setTargetValue (bpm);
            // tempoGrid restarts with the new glide, so its points count from this sample.
            tempoGrid.reset();
        }
    }

    // The delay's settings stand unless they or the glided tempo changed.
    if (push || glidedBpm != delayParametersBpm)
        setDelayParameters (snapshot);

    // Changes made while the delay is off are taken over without a crossfade.
    if (snapshot.delayRackOn)
    {
        // Only a division change between two synced snapshots is crossfaded here; switching sync
        // on or off is not treated as one.
        if (snapshot.delayRackSync && previousSync && snapshot.delayRackDivision != previousDivision)
        {
            const auto timeMs = delayTimeMsAt (glidedBpm, snapshot);
            // Milliseconds to samples: 500 ms at 48 kHz is 24000 samples.
            delay.requestTime (static_cast<float> (timeMs * rate / 1000.0), RackDelay::divisionChange);
            // 25 ms in samples, at least 1: 1200 at 48 kHz.
            delay.holdLowPass (std::max (1, juce::roundToInt (0.025 * rate)));
        }

        // A mode change re-requests the current target time, so only the kind of transition
        // changes, not the time.
        if (snapshot.delayRackModMode != previousModMode)
            delay.requestTime (delay.getTargetDelay(), RackDelay::modulationChange);

        if (snapshot.delayRackStereoMode != previousStereoMode)
            delay.requestTime (delay.getTargetDelay(), RackDelay::stereoChange);
    }

    if (! snapshot.delayRackOn && previousDelayOn)
        delay.beginFadeOut();

    if (snapshot.delayRackOn && ! previousDelayOn)
        delay.start();

    delay.setEnabled (snapshot.delayRackOn);

    chorus.setEnabled (snapshot.chorusRackOn);
    // Requested on every call; the switch itself completes in process, once the chorus has faded
    // out.
    chorus.requestPosition (snapshot.chorusRackPrePost);

    if (push)
        reverb.setMix (juce::jlimit (0.0f, 1.0f, snapshot.reverbRackMix));

    reverb.setEnabled (snapshot.reverbRackOn);

    if (snapshot.reverbRackOn && ! previousReverbOn)
        reverb.start();

    if (! snapshot.chorusRackOn && previousChorusOn)
        chorus.beginFadeOut();

    if (snapshot.chorusRackOn && ! previousChorusOn)
        chorus.start();

    // Stored only after every comparison above, so each edge is acted on once.
    previousDelayOn = snapshot.delayRackOn;
    previousReverbOn = snapshot.reverbRackOn;
    previousChorusOn = snapshot.chorusRackOn;
    previousModMode = snapshot.delayRackModMode;
    previousStereoMode = snapshot.delayRackStereoMode;
    previousDivision = snapshot.delayRackDivision;
    previousSync = snapshot.delayRackSync;

    settingsPushed = true;
}

bool RackFxChain::isActive (const ParameterSnapshot& snapshot) const noexcept
{
    // A fading or bypassed mix keeps the rack active, because process then blends in the dry copy.
    return snapshot.delayRackOn || snapshot.reverbRackOn || snapshot.chorusRackOn
           || bypassMix.isSmoothing() || bypassMix.getTargetValue() < 0.999f
           || delay.isActive() || reverb.isActive() || chorus.isActive();
}

void RackFxChain::process (const juce::dsp::ProcessContextReplacing<float>& context, const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& snapshot) noexcept
{
    auto& block = context.getOutputBlock();
    const auto n = static_cast<int> (block.getNumSamples());
    const auto channels = std::min (static_cast<int> (block.getNumChannels()), 2);

    jassert (n <= static_cast<int> (maximumBlockSize)); // the processor cuts longer calls

    if (n == 0 || channels == 0)
        return;

    ScopedFlushDenormals noDenormals;

    // The effects leave the bypass mix alone: only a mix that is not fully wet needs the dry input.
    const auto mixesDry = bypassMix.isSmoothing() || bypassMix.getTargetValue() < 0.999f;

    if (mixesDry)
        for (int ch = 0; ch < channels; ++ch)
            dryBuffer.copyFrom (ch, 0, block.getChannelPointer (static_cast<size_t> (ch)), n);

    // A chorus position switch completes at the sample where the chorus has faded out: the block
    // is cut there, and the order of the effects follows the new position from that sample on.
    for (int done = 0; done < n;)
    {
        // Called before each piece, so a switch due at this sample completes before the effects
        // run on it.
        chorus.finishPositionSwitch();
        // max(1, ...) ensures each pass advances even when a switch is due at once; each piece
        // ends at the switch sample or the block's end.
        const auto length = std::min (n - done, std::max (1, chorus.samplesToPositionSwitch()));
        processEffects (block.getSubBlock (static_cast<size_t> (done), static_cast<size_t> (length)), spec, snapshot);
        done += length;
    }

    if (! mixesDry)
        return;

    auto* mixValues = bypassValues.data();
    // Steps the bypass ramp once per sample, storing each value clamped to 0..1.
    forEachRampValue (bypassMix, n, [mixValues] (int i, float v) { mixValues[i] = juce::jlimit (0.0f, 1.0f, v); });

    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* dry = dryBuffer.getReadPointer (ch);
        auto* out = block.getChannelPointer (static_cast<size_t> (ch));

        for (int i = 0; i < n; ++i)
        {
            // A non-finite dry sample counts as silence, and a non-finite wet sample falls back to
            // the dry one, so the blend stays finite.
            const auto d = std::isfinite (dry[i]) ? dry[i] : 0.0f;
            const auto w = std::isfinite (out[i]) ? out[i] : d;
            // Linear blend: v = 1 gives the wet sample, v = 0 the dry; with w = 1, d = 0 and v =
            // 0.25 the output is 0.25.
            out[i] = (w - d) * mixValues[i] + d;
        }
    }
}

void RackFxChain::processEffects (juce::dsp::AudioBlock<float> block, const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& snapshot) noexcept
{
    // Read before anything runs, so the chorus runs at most once in the piece, in the position it
    // had when the piece began.
    const auto chorusActive = chorus.isActive();
    const auto chorusPost = chorus.isPost();

    if (delay.isActive())
        processDelay (block, snapshot);

    if (chorusActive && ! chorusPost)
        chorus.process (juce::dsp::ProcessContextReplacing<float> (block));

    if (reverb.isActive())
        reverb.process (juce::dsp::ProcessContextReplacing<float> (block), spec);

    if (chorusActive && chorusPost)
        chorus.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void RackFxChain::processDelay (juce::dsp::AudioBlock<float> block, const ParameterSnapshot& snapshot) noexcept
{
    const auto n = static_cast<int> (block.getNumSamples());

    for (int done = 0; done < n;)
    {
        auto length = n - done;

        // With no glide, the whole piece goes to the delay at once.
        if (tempoGliding())
        {
            auto stepsTaken = 0;

            // A grid point: the delay aims at the glide's value after this sample's step.
            if (tempoGrid.atPoint())
            {
                tempoGlide.skip (tempoStepsOwed);
                glidedBpm = tempoGlide.getNextValue();
                stepsTaken = 1;
                tempoStepsOwed = 0;
                setDelayParameters (snapshot);
            }

            // Each piece ends at a grid point, so each new delay time starts exactly on one.
            length = std::min (length, tempoGrid.samplesToNextPoint());
            tempoGrid.advance (length);
            // Example: at a grid point with 128 samples to the next, one step is taken now and 127
            // are owed; the next point skips those 127 and takes one more, so the glide advances
            // 128 steps per 128 samples.
            tempoStepsOwed += length - stepsTaken;
        }

        auto piece = block.getSubBlock (static_cast<size_t> (done), static_cast<size_t> (length));
        delay.process (juce::dsp::ProcessContextReplacing<float> (piece), snapshot.delayRackModMode, snapshot.delayRackStereoMode);
        done += length;
    }
}
