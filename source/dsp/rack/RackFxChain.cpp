#include "RackFxChain.h"

#include "dsp/rack/RampSpan.h"

void RackFxChain::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    maximumBlockSize = spec.maximumBlockSize;

    bypassMix.reset (sampleRate, 0.01);
    bypassMix.setCurrentAndTargetValue (1.0f);

    dryBuffer.setSize (std::max (2, static_cast<int> (spec.numChannels)), static_cast<int> (maximumBlockSize));
    dryBuffer.clear();

    delay.prepare (spec);
    reverb.prepare (spec);
    chorus.prepare (spec);

    previousDivision = 0;
    tempoBpm = 120.0;
    previousSync = false;
}

void RackFxChain::reset() noexcept
{
    bypassMix.setCurrentAndTargetValue (1.0f);
    dryBuffer.clear();
    delay.reset();
    reverb.reset();
    chorus.reset();
    tempoBpm = 120.0;
}

double RackFxChain::delayTimeMs (const ParameterSnapshot& snapshot) noexcept
{
    auto time = static_cast<double> (snapshot.delayRackTime);

    if (snapshot.delayRackSync)
    {
        if (std::isfinite (snapshot.hostBpm) && snapshot.hostBpm > 1.0f)
            tempoBpm = snapshot.hostBpm;
        else if (! (tempoBpm > 1.0))
            tempoBpm = 120.0;

        const auto division = juce::jlimit (0, static_cast<int> (RackDelay::delayDivisionBeats.size()) - 1, snapshot.delayRackDivision);
        time = 60000.0 / tempoBpm * RackDelay::delayDivisionBeats[static_cast<size_t> (division)];
    }

    return juce::jlimit (RackDelay::minTimeMs, RackDelay::maxTimeMs, time);
}

void RackFxChain::updateSettings (const ParameterSnapshot& snapshot, const juce::dsp::ProcessSpec& spec) noexcept
{
    const auto rate = spec.sampleRate;

    bypassMix.setTargetValue (snapshot.tabBypassSfx ? 0.0f : 1.0f);

    if (! snapshot.reverbRackOn && previousReverbOn)
        reverb.beginTail();

    reverb.setShimmer (juce::jlimit (0.0f, 1.0f, snapshot.reverbRackShimmer));
    reverb.updateSettings (snapshot);

    chorus.setLevels (snapshot.chorusRackRate, snapshot.chorusRackDepth, snapshot.chorusRackMix);

    const auto timeMs = delayTimeMs (snapshot);
    if (delayLevelDb.changed ({ snapshot.delayRackLevel }))
        delayLevelGain = juce::Decibels::decibelsToGain (snapshot.delayRackLevel, -100.0f); // 0 at -100 dB and below
    delay.setParameters (static_cast<float> (timeMs),
                         juce::jlimit (0.0f, 1.0f, snapshot.delayRackMix),
                         juce::jlimit (0.0f, 1.5f, snapshot.delayRackFeedback),
                         delayLevelGain,
                         juce::jlimit (0.0f, 1.0f, snapshot.delayRackModDepth),
                         snapshot.delayRackSync);

    // Changes made while the delay is off are taken over without a crossfade.
    if (snapshot.delayRackOn)
    {
        if (snapshot.delayRackSync && previousSync && snapshot.delayRackDivision != previousDivision)
        {
            delay.requestTime (static_cast<float> (timeMs * rate / 1000.0), RackDelay::divisionChange);
            delay.holdLowPass (std::max (1, juce::roundToInt (0.025 * rate)));
        }

        if (snapshot.delayRackModMode != previousModMode)
            delay.requestTime (delay.getTargetDelay(), RackDelay::modulationChange);

        if (snapshot.delayRackStereoMode != previousStereoMode)
            delay.requestTime (delay.getTargetDelay(), RackDelay::stereoChange);
    }

    if (! snapshot.delayRackOn && previousDelayOn)
        delay.beginFadeOut();

    if (snapshot.delayRackOn && ! previousDelayOn)
        delay.start();

    if (snapshot.delayRackOn && snapshot.hostPlayStarted)
        delay.restart();

    delay.setEnabled (snapshot.delayRackOn);

    chorus.setEnabled (snapshot.chorusRackOn);
    chorus.requestPosition (snapshot.chorusRackPrePost);

    reverb.setMix (juce::jlimit (0.0f, 1.0f, snapshot.reverbRackMix));
    reverb.setEnabled (snapshot.reverbRackOn);

    if (snapshot.reverbRackOn && ! previousReverbOn)
        reverb.start();

    if (snapshot.reverbRackOn && snapshot.hostPlayStarted)
        reverb.restart (rate);

    if (! snapshot.chorusRackOn && previousChorusOn)
        chorus.beginFadeOut();

    const auto chorusPowerOn = snapshot.chorusRackOn && ! previousChorusOn;
    const auto chorusTransportStart = snapshot.chorusRackOn && snapshot.hostPlayStarted && snapshot.chorusRackMix > 1.0e-4f;

    if (chorusPowerOn || chorusTransportStart)
        chorus.start();

    previousDelayOn = snapshot.delayRackOn;
    previousReverbOn = snapshot.reverbRackOn;
    previousChorusOn = snapshot.chorusRackOn;
    previousModMode = snapshot.delayRackModMode;
    previousStereoMode = snapshot.delayRackStereoMode;
    previousDivision = snapshot.delayRackDivision;
    previousSync = snapshot.delayRackSync;
}

bool RackFxChain::isActive (const ParameterSnapshot& snapshot) const noexcept
{
    return snapshot.delayRackOn || snapshot.reverbRackOn || snapshot.chorusRackOn
           || bypassMix.isSmoothing() || bypassMix.getTargetValue() < 0.999f
           || delay.isActive() || reverb.isActive() || chorus.isActive();
}

void RackFxChain::process (const juce::dsp::ProcessContextReplacing<float>& context, const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& snapshot) noexcept
{
    auto& block = context.getOutputBlock();
    const auto n = static_cast<int> (block.getNumSamples());
    const auto channels = std::min (static_cast<int> (block.getNumChannels()), 2);

    if (n == 0 || channels == 0 || n > static_cast<int> (maximumBlockSize))
        return;

    juce::ScopedNoDenormals noDenormals;

    for (int ch = 0; ch < channels; ++ch)
        dryBuffer.copyFrom (ch, 0, block.getChannelPointer (static_cast<size_t> (ch)), n);

    // The block order follows the chorus position after a completed switch.
    chorus.finishPositionSwitch();
    const auto chorusActive = chorus.isActive();
    const auto chorusPost = chorus.isPost();

    if (delay.isActive())
        delay.process (context, snapshot.delayRackModMode, snapshot.delayRackStereoMode);

    if (chorusActive && ! chorusPost)
        chorus.process (context);

    if (reverb.isActive())
        reverb.process (context, spec);

    if (chorusActive && chorusPost)
        chorus.process (context);

    if (! bypassMix.isSmoothing() && bypassMix.getTargetValue() >= 0.999f)
        return;

    const auto mixSpan = RampSpan::advance (bypassMix, n);
    const auto step = RampSpan::stepFor (n);

    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* dry = dryBuffer.getReadPointer (ch);
        auto* out = block.getChannelPointer (static_cast<size_t> (ch));

        for (int i = 0; i < n; ++i)
        {
            const auto m = juce::jlimit (0.0f, 1.0f, mixSpan.at (static_cast<float> (i) * step));
            const auto d = std::isfinite (dry[i]) ? dry[i] : 0.0f;
            const auto w = std::isfinite (out[i]) ? out[i] : d;
            out[i] = (w - d) * m + d;
        }
    }
}
