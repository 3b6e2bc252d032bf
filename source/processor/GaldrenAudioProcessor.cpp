#include "GaldrenAudioProcessor.h"

#include "ParameterLayout.h"
#include "dsp/shared/NormalisedMapping.h"
#include "editor/GaldrenAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int refreshBlocksAfterLoad = 16;
constexpr double tempoRampSeconds = 0.3f; // widened from float: 13230 steps at 44.1 kHz, not 13229
constexpr float defaultBpm = 120.0f;

// The fallbacks of every snapshot field.
const ParameterSnapshot snapshotDefaults;

// Plain comparisons: parameterChanged may run on a host's audio thread, so nothing here allocates.
bool isOneOf (const juce::String& id, std::initializer_list<const char*> ids) noexcept
{
    return std::any_of (ids.begin(), ids.end(), [&id] (const char* candidate) { return id == candidate; });
}

struct CachedId
{
    int index;
    const char* id;
};
} // namespace

GaldrenAudioProcessor::GaldrenAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, "GaldrenParameters", createParameterLayout())
{
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            valueTreeState.addParameterListener (ranged->getParameterID(), this);

    cacheParameterPointers();
    startTimer (16);
}

GaldrenAudioProcessor::~GaldrenAudioProcessor()
{
    stopTimer();

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            valueTreeState.removeParameterListener (ranged->getParameterID(), this);
}

const juce::String GaldrenAudioProcessor::getName() const
{
    return "GALDREN";
}

const juce::String GaldrenAudioProcessor::getProgramName (int)
{
    // JUCE's VST3 wrapper publishes the single program as a program list, and VST3 hosts
    // reject a program without a name.
    return "Default";
}

void GaldrenAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    prepareToPlayInternal (sampleRate, maximumExpectedSamplesPerBlock);
}

void GaldrenAudioProcessor::prepareToPlayInternal (double sampleRate, int maximumBlockSize)
{
    preparedSampleRate = sampleRate;
    preparedBlockSize = juce::jmax (1, maximumBlockSize);
    resetTempoSmoother (sampleRate);
    eqDirty = true;
    refreshSettingsFromParameters();
    armRefreshCountdown();
}

void GaldrenAudioProcessor::releaseResources()
{
    preparedSampleRate = 0.0;
    tempoSmootherReady = false;
    lastHostBpm = defaultBpm;
    refreshCountdown = 0;
}

void GaldrenAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (preparedSampleRate <= 0.0)
    {
        buffer.clear();
        return;
    }

    if (buffer.getNumSamples() > 0)
        refreshForHostBlock (buffer.getNumSamples());

    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.copyFrom (channel, 0, buffer, 0, 0, buffer.getNumSamples());
}

double GaldrenAudioProcessor::getTailLengthSeconds() const
{
    const auto raw = [this] (const char* id, float fallback) {
        return ParameterSnapshot::readValue (valueTreeState.getRawParameterValue (id), fallback);
    };

    const auto& d = snapshotDefaults;
    double tail = raw ("delayRackOn", 0.0f) > 0.5f ? 2.2 : 0.0;

    if (raw ("reverbRackOn", 0.0f) > 0.5f)
    {
        const auto decay = std::clamp (raw ("reverbRackDecay", d.reverbRackDecay), 0.0f, 1.0f);
        const auto predelay = std::clamp (raw ("reverbRackPredelay", d.reverbRackPredelay) * 0.001f, 0.0f, 0.25f);
        const auto shimmer = std::clamp (raw ("reverbRackShimmer", d.reverbRackShimmer), 0.0f, 1.0f);

        const auto minSeconds = std::clamp (raw ("reverbRackDevLiteDecayMinSeconds", d.reverbRackDevLiteDecayMinSeconds), 0.05f, 20.0f);
        const auto midParameter = raw ("reverbRackDevLiteDecayMidSeconds", d.reverbRackDevLiteDecayMidSeconds);
        const auto midSeconds = minSeconds + 0.01f > midParameter ? minSeconds + 0.01f : std::min (midParameter, 20.0f);
        const auto maxParameter = raw ("reverbRackDevLiteDecayMaxSeconds", d.reverbRackDevLiteDecayMaxSeconds);
        const auto maxSeconds = midSeconds + 0.01f > maxParameter ? midSeconds + 0.01f : std::min (maxParameter, 10.0f);
        const auto decaySeconds = mapNormalisedWithMidpoint (decay, minSeconds, midSeconds, maxSeconds);

        // The tail extension fades in smoothly above decay 0.35.
        const auto t = std::clamp ((decay - 0.35f) / 0.65f, 0.0f, 1.0f);
        const auto extension = std::clamp ((3.0f - 2.0f * t) * t * t
                                               * std::clamp (raw ("reverbRackDevLiteTailExtMix", d.reverbRackDevLiteTailExtMix), 0.0f, 1.0f)
                                               * std::clamp (raw ("reverbRackDevLiteTailExtSend", d.reverbRackDevLiteTailExtSend), 0.0f, 1.0f)
                                               * 0.45f
                                               * std::clamp (raw ("reverbRackDevLiteTailExtRt60", d.reverbRackDevLiteTailExtRt60), 0.4f, 10.0f),
                                           0.0f,
                                           6.0f);

        const auto reverbTail = 0.9f * shimmer + 0.2f + predelay + decaySeconds + extension;
        tail = std::max (tail, static_cast<double> (reverbTail));
    }

    if (raw ("shortRoomMix", 0.0f) > 0.0f)
        tail = std::max (tail, 1.0);

    return tail;
}

bool GaldrenAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return in == out || (in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::stereo());
}

juce::AudioProcessorEditor* GaldrenAudioProcessor::createEditor()
{
    return new GaldrenAudioProcessorEditor (*this);
}

void GaldrenAudioProcessor::getStateInformation (juce::MemoryBlock&) {}

void GaldrenAudioProcessor::setStateInformation (const void*, int) {}

void GaldrenAudioProcessor::parameterChanged (const juce::String& id, float)
{
    // Developer reverb ids never mark the preset modified.
    const auto isDeveloperId = id.startsWith ("reverbRackDevLite") || id == "reverbRackDevAudibleLengthDebug";

    if (id.startsWithIgnoreCase ("cabEq") || id.startsWithIgnoreCase ("eq") || id == "unmudThresh")
    {
        eqDirty = true;
    }
    else if (id.startsWithIgnoreCase ("delayRack") || id.startsWithIgnoreCase ("reverbRack") || id.startsWithIgnoreCase ("chorusRack"))
    {
        rackDirty = true;
    }
    else
    {
        if (isOneOf (id, { "gleanBass", "gleanMid", "gleanTreble", "amp7170Bass", "amp7170Mid", "amp7170Treble" }))
            toneStackDirty = true;
        else if (isOneOf (id, { "gleanPresence", "gleanDepth", "amp7170Presence", "amp7170Depth" }))
            presenceDepthDirty = true;
        else if (id.startsWithIgnoreCase ("cab") || id.containsIgnoreCase ("Room"))
            cabDirty = true;
        else
            generalDirty = true;

        if (isOneOf (id, { "tabBypassPedals", "tabBypassAmp", "tabBypassCab", "tabBypassSfx" }))
            generalDirty = true;

        // A new cab selection starts loading on the message thread without waiting for audio.
        if (id == "cab1Index" || id == "cab2Index")
            triggerAsyncUpdate();
    }

    if (! isDeveloperId)
        markStateChanged();
}

void GaldrenAudioProcessor::markEqDirty() noexcept
{
    eqDirty = true;
}

void GaldrenAudioProcessor::markStateChanged()
{
    if (! stateChanged.exchange (true))
        triggerAsyncUpdate();
}

void GaldrenAudioProcessor::handleAsyncUpdate() {}

void GaldrenAudioProcessor::timerCallback() {}

void GaldrenAudioProcessor::armRefreshCountdown() noexcept
{
    refreshCountdown = refreshBlocksAfterLoad;
}

bool GaldrenAudioProcessor::consumeRefreshCountdown() noexcept
{
    // Compare-and-swap: a re-arm from another thread is never overwritten by a stale decrement.
    auto remaining = refreshCountdown.load();

    while (remaining > 0)
        if (refreshCountdown.compare_exchange_weak (remaining, remaining - 1))
            return true;

    return false;
}

void GaldrenAudioProcessor::cacheParameterPointers()
{
    static const CachedId namedIds[] = {
        { cachedInputGain, "inputGain" },
        { cachedTabBypassPedals, "tabBypassPedals" },
        { cachedTabBypassAmp, "tabBypassAmp" },
        { cachedTabBypassCab, "tabBypassCab" },
        { cachedTabBypassSfx, "tabBypassSfx" },
        { cachedUnmudOn, "unmudOn" },
        { cachedUnmudThresh, "unmudThresh" },
        { cachedMonoStereoMode, "monoStereoMode" },
        { cachedCabEqBypass, "cabEqBypass" },
        { cachedCabEqHPF, "cabEqHPF" },
        { cachedCabEqLPF, "cabEqLPF" },
        { cachedEq60, "eq60" },
        { cachedEq125, "eq125" },
        { cachedEq250, "eq250" },
        { cachedEq500, "eq500" },
        { cachedEq1k, "eq1k" },
        { cachedEq2k, "eq2k" },
        { cachedEq4k, "eq4k" },
        { cachedEq8k, "eq8k" },
        { cachedGleanSagOn, "gleanSagOn" },
        { cachedAmp7170SagOn, "amp7170SagOn" },
        { cachedGleanHPF, "gleanHPF" },
        { cachedAmp7170HPF, "amp7170HPF" },
        { cachedGleanBright, "gleanBright" },
        { cachedAmp7170Bright, "amp7170Bright" },
        { cachedAmpGleanOutput, "ampGleanOutput" },
        { cachedAmp7170Output, "amp7170Output" },
        { cachedCab1Index, "cab1Index" },
        { cachedCab2Index, "cab2Index" },
        { cachedCab1Delay, "cab1Delay" },
        { cachedCab2Delay, "cab2Delay" },
        { cachedDelayRackSync, "delayRackSync" },
        { cachedDelayRackTime, "delayRackTime" },
        { cachedDelayRackDivision, "delayRackDivision" },
        { cachedDelayRackFeedback, "delayRackFeedback" },
        { cachedDelayRackModMode, "delayRackModMode" },
        { cachedDelayRackModDepth, "delayRackModDepth" },
        { cachedDelayRackStereoMode, "delayRackStereoMode" },
        { cachedDelayRackMix, "delayRackMix" },
        { cachedDelayRackLevel, "delayRackLevel" },
        { cachedDelayRackOn, "delayRackOn" },
        { cachedReverbRackPredelay, "reverbRackPredelay" },
        { cachedReverbRackDecay, "reverbRackDecay" },
        { cachedReverbRackShimmer, "reverbRackShimmer" },
        { cachedReverbRackHpf, "reverbRackHpf" },
        { cachedReverbRackLpf, "reverbRackLpf" },
        { cachedReverbRackMix, "reverbRackMix" },
        { cachedReverbRackOn, "reverbRackOn" },
        { cachedReverbRackDevAudibleLengthDebug, "reverbRackDevAudibleLengthDebug" },
        { cachedChorusRackRate, "chorusRackRate" },
        { cachedChorusRackDepth, "chorusRackDepth" },
        { cachedChorusRackMix, "chorusRackMix" },
        { cachedChorusRackPrePost, "chorusRackPrePost" },
        { cachedChorusRackOn, "chorusRackOn" },
    };

    static_assert (std::size (namedIds) + ParameterSnapshot::numDeveloperReverbFields == numCachedParameters);

    for (const auto& [index, id] : namedIds)
        cachedParameterPointers[(size_t) index] = valueTreeState.getRawParameterValue (id);

    for (size_t i = 0; i < ParameterSnapshot::developerReverbFields.size(); ++i)
        cachedParameterPointers[cachedFirstDeveloperReverb + i] = valueTreeState.getRawParameterValue (ParameterSnapshot::developerReverbFields[i].id);
}

int GaldrenAudioProcessor::countCachedParameters() const noexcept
{
    return static_cast<int> (std::count_if (cachedParameterPointers.begin(), cachedParameterPointers.end(), [] (auto* p) { return p != nullptr; }));
}

void GaldrenAudioProcessor::refreshForHostBlock (int hostBlockLength) noexcept
{
    const auto general = generalDirty.exchange (false);
    const auto toneStack = toneStackDirty.exchange (false);
    const auto presenceDepth = presenceDepthDirty.exchange (false);
    const auto cab = cabDirty.exchange (false);
    const auto rack = rackDirty.exchange (false);
    const auto voicing = voicingDirty.exchange (false);
    const auto countdownConsumed = consumeRefreshCountdown();

    const auto fullRefresh = general || toneStack || presenceDepth || cab || voicing || countdownConsumed;
    const auto previousCab1Index = snapshot.cab1Index;
    const auto previousCab2Index = snapshot.cab2Index;

    if (fullRefresh)
        refreshSettingsFromParameters();
    else if (rack)
        updateRackSettings();

    if (cab || snapshot.cab1Index != previousCab1Index || snapshot.cab2Index != previousCab2Index)
        triggerAsyncUpdate();

    if (snapshot.delayRackSync && snapshot.delayRackOn)
    {
        readHostTempo();
        snapshot.hostBpm = advanceTempoSmoother (hostBlockLength);
    }
}

void GaldrenAudioProcessor::refreshSettingsFromParameters() noexcept
{
    auto& s = snapshot;
    s.update (valueTreeState);

    s.s1Gain = s1Gain;
    s.s2Gain = s2Gain;
    s.s3Gain = s3Gain;
    s.s4StageOn = s4StageOn;
    s.s4Gain = s4Gain;
    s.s4Sat = s4Sat;
    s.s0Gain = s0Gain;
    s.inverterGain = inverterGain;
    s.preBloomMult = preBloomMult;
    s.postBloomMult = postBloomMult;
    s.newTriode = newTriode;
    s.midPosition = midPosition;
    s.trebleMode = trebleMode;

    const auto on = [this] (CachedParameter index) { return ParameterSnapshot::readSwitch (cached (index), false); };
    const auto amp7170 = s.channelSwitch;
    s.ampHPF = on (amp7170 ? cachedAmp7170HPF : cachedGleanHPF);
    s.ampBright = on (amp7170 ? cachedAmp7170Bright : cachedGleanBright);

    if (amp7170)
        s.sagAmount = on (cachedAmp7170SagOn) ? 6.0f : 0.0f;
    else
        s.sagAmount = on (cachedGleanSagOn) ? 7.0f : 4.0f;

    s.ampGleanOutput = ParameterSnapshot::readValue (cached (cachedAmpGleanOutput), 0.0f);
    s.amp7170Output = ParameterSnapshot::readValue (cached (cachedAmp7170Output), 0.0f);

    if (amp7170)
    {
        s.preampHighPassFreq = std::clamp (hpfAfterS1.load(), 20.0f, 20000.0f);
        s.preampLowPassFreq = std::clamp (lpfAfterS1.load(), 20.0f, 20000.0f);
    }

    if (s.tabBypassPedals)
        s.tsDriveMode = s.dynaCompMode = s.galOn = false;

    applyRackOverrides();

    auto playing = false;

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            playing = position->getIsPlaying();

    s.hostBpm = lastHostBpm;
    s.hostPlaying = playing;
    s.hostPlayStarted = playing && ! wasPlaying;
    wasPlaying = playing;
}

void GaldrenAudioProcessor::updateRackSettings() noexcept
{
    auto& s = snapshot;
    const auto& d = snapshotDefaults;
    const auto value = [this] (CachedParameter index, float fallback) { return ParameterSnapshot::readValue (cached (index), fallback); };
    const auto on = [this] (CachedParameter index, bool fallback) { return ParameterSnapshot::readSwitch (cached (index), fallback); };

    s.delayRackSync = on (cachedDelayRackSync, d.delayRackSync);
    s.delayRackTime = value (cachedDelayRackTime, d.delayRackTime);
    s.delayRackDivision = ParameterSnapshot::readIndex (cached (cachedDelayRackDivision), d.delayRackDivision);
    s.delayRackFeedback = value (cachedDelayRackFeedback, d.delayRackFeedback);
    s.delayRackModMode = on (cachedDelayRackModMode, d.delayRackModMode);
    s.delayRackModDepth = value (cachedDelayRackModDepth, d.delayRackModDepth);
    s.delayRackStereoMode = on (cachedDelayRackStereoMode, d.delayRackStereoMode);
    s.delayRackMix = value (cachedDelayRackMix, d.delayRackMix);
    s.delayRackLevel = value (cachedDelayRackLevel, d.delayRackLevel);
    s.delayRackOn = on (cachedDelayRackOn, d.delayRackOn);

    s.reverbRackPredelay = value (cachedReverbRackPredelay, d.reverbRackPredelay);
    s.reverbRackDecay = value (cachedReverbRackDecay, d.reverbRackDecay);
    s.reverbRackShimmer = value (cachedReverbRackShimmer, d.reverbRackShimmer);
    s.reverbRackHpf = value (cachedReverbRackHpf, d.reverbRackHpf);
    s.reverbRackLpf = value (cachedReverbRackLpf, d.reverbRackLpf);
    s.reverbRackMix = value (cachedReverbRackMix, d.reverbRackMix);
    s.reverbRackOn = on (cachedReverbRackOn, d.reverbRackOn);

    for (size_t i = 0; i < ParameterSnapshot::developerReverbFields.size(); ++i)
    {
        const auto field = ParameterSnapshot::developerReverbFields[i].field;
        s.*field = ParameterSnapshot::readValue (cachedParameterPointers[cachedFirstDeveloperReverb + i], d.*field);
    }

    s.reverbRackDevAudibleLengthDebug = on (cachedReverbRackDevAudibleLengthDebug, d.reverbRackDevAudibleLengthDebug);

    s.chorusRackRate = value (cachedChorusRackRate, d.chorusRackRate);
    s.chorusRackDepth = value (cachedChorusRackDepth, d.chorusRackDepth);
    s.chorusRackMix = value (cachedChorusRackMix, d.chorusRackMix);
    s.chorusRackPrePost = on (cachedChorusRackPrePost, d.chorusRackPrePost);
    s.chorusRackOn = on (cachedChorusRackOn, d.chorusRackOn);

    s.tabBypassPedals = on (cachedTabBypassPedals, d.tabBypassPedals);
    s.tabBypassAmp = on (cachedTabBypassAmp, d.tabBypassAmp);
    s.tabBypassCab = on (cachedTabBypassCab, d.tabBypassCab);
    s.tabBypassSfx = on (cachedTabBypassSfx, d.tabBypassSfx);

    applyRackOverrides();
    s.hostBpm = lastHostBpm;
}

void GaldrenAudioProcessor::applyRackOverrides() noexcept
{
    auto& s = snapshot;

    // A mono-in, mono-out instance has nowhere to put a stereo delay.
    if (getTotalNumInputChannels() == 1 && getTotalNumOutputChannels() == 1)
        s.delayRackStereoMode = false;

    if (s.tabBypassCab)
        s.cabBypass = true;

    if (s.tabBypassSfx)
        s.delayRackOn = s.reverbRackOn = s.chorusRackOn = false;
}

void GaldrenAudioProcessor::readHostTempo() noexcept
{
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                if (const auto tempo = static_cast<float> (*bpm); tempo > 1.0f && std::isfinite (tempo))
                    lastHostBpm = tempo;

    if (! tempoSmootherReady)
        resetTempoSmoother (preparedSampleRate);
    else
        tempoSmoother.setTargetValue (lastHostBpm);
}

float GaldrenAudioProcessor::advanceTempoSmoother (int numSamples) noexcept
{
    if (! tempoSmootherReady)
        return lastHostBpm;

    if (numSamples <= 0)
        return tempoSmoother.getCurrentValue();

    const auto first = tempoSmoother.getNextValue();
    tempoSmoother.skip (numSamples - 1);
    return first;
}

void GaldrenAudioProcessor::resetTempoSmoother (double sampleRate) noexcept
{
    tempoSmoother.reset (sampleRate > 0.0 ? sampleRate : 44100.0, tempoRampSeconds);
    tempoSmoother.setCurrentAndTargetValue (lastHostBpm);
    tempoSmootherReady = true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GaldrenAudioProcessor();
}
