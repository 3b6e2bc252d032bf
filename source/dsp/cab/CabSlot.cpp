#include "dsp/cab/CabSlot.h"
#include "dsp/shared/ScopedFlushDenormals.h"

#include <algorithm>
#include <cmath>

namespace
{
// User IRs outside the range the factory WAVs are held to would make the engine resample to an
// absurd length (or divide by zero).

int crossfadeSamples (double sampleRate)
{
    const auto lo = std::max (1, static_cast<int> (std::lround (0.003 * sampleRate)));
    const auto hi = std::max (lo + 1, static_cast<int> (std::lround (0.01 * sampleRate)));
    return juce::jlimit (lo, hi, static_cast<int> (std::lround (0.005 * sampleRate)));
}

int fadeInSamples (double sampleRate)
{
    return std::max (1, static_cast<int> (sampleRate * static_cast<double> (0.05f)));
}
} // namespace

void CabSlot::setFactoryIrs (std::vector<FactoryIr> irs)
{
    factoryIrs = std::move (irs);
}

void CabSlot::setUserIrBank (AmpCore::UserIRBank* newBank) noexcept
{
    bank.store (newBank, std::memory_order_release);
}

void CabSlot::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    const std::lock_guard<std::mutex> lock (engineMutex);

    spec = newSpec;
    // An engine built for no samples or no rate would divide by zero; such a slot stays silent.
    prepared = spec.sampleRate > 0.0 && spec.maximumBlockSize > 0;

    if (prepared)
    {
        engineA.prepare (spec.sampleRate, static_cast<int> (spec.maximumBlockSize));
        engineB.prepare (spec.sampleRate, static_cast<int> (spec.maximumBlockSize));

        scratch.setSize (1, static_cast<int> (spec.maximumBlockSize));

        crossfadeLength = crossfadeSamples (spec.sampleRate);
        crossfadeTable.resize (static_cast<size_t> (crossfadeLength));

        for (int i = 0; i < crossfadeLength; ++i)
            crossfadeTable[static_cast<size_t> (i)] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * static_cast<float> (i) / static_cast<float> (crossfadeLength));
    }

    engineA.reset();
    engineB.reset();
    resetRunState();
}

void CabSlot::reset()
{
    const std::lock_guard<std::mutex> lock (engineMutex);
    engineA.reset();
    engineB.reset();
    resetRunState();
}

void CabSlot::forgetTails() noexcept
{
    // A slot that is not ready has its engines reloaded by update() or a restart.
    if (! ready.load (std::memory_order_acquire))
        return;

    activeEngine().reset();

    // The standby engine is the audio thread's only while a crossfade runs; else update()'s.
    if (crossfadeRunLength > 0)
        standbyEngine().reset();
}

void CabSlot::takeOverFrom (const CabSlot& other) noexcept
{
    // Engines that are not ready are being reloaded by update() or a restart.
    if (! ready.load (std::memory_order_acquire) || ! other.ready.load (std::memory_order_acquire))
        return;

    // The crossfade to a new response stands where the other's does (a slot that stood kept up
    // with its hand-overs, see advanceHandOver): one the other has finished ends here at once.
    if (crossfadeRunLength > 0 && other.crossfadeRunLength <= 0)
        finishCrossfade();

    // The standby engine is the audio thread's only while a crossfade runs; else update()'s.
    if (crossfadeRunLength > 0)
    {
        crossfadePosition = other.crossfadePosition;
        standbyEngine().takeOverFrom (other.standbyEngine());
    }

    activeEngine().takeOverFrom (other.activeEngine());
    fadeIn = other.fadeIn;
}

void CabSlot::resetRunState() noexcept
{
    ready.store (false, std::memory_order_release);
    activeIsA = true;
    factoryIndexChanged.store (false);
    factoryIndex.store (1);
    factoryPending.store (false);
    userPending.store (false);
    busy.store (false);

    fadeIn.reset (0);
    fadeIn.setCurrentAndTargetValue (0.0f);
    crossfadeRunLength = 0;
    crossfadePosition = 0;
    scratch.clear();

    userLoaded = false;
    loadedUserIndex = 0;
    loadedUserGeneration = 0;
    loadedBankGeneration = 0;
    loadedFactoryIndex = 0;
}

void CabSlot::resetToIndex (int factoryIndexToLoad)
{
    const std::lock_guard<std::mutex> lock (engineMutex);
    restart (factoryIndexToLoad);
}

void CabSlot::restart (int factoryIndexToLoad)
{
    if (! prepared)
        return;

    const auto index = clampFactoryIndex (factoryIndexToLoad);

    // Generations before the values they guard: a selection or publish made meanwhile is then
    // seen as a change by the next update.
    const auto generation = userGeneration.load (std::memory_order_acquire);
    const auto position = userIndex.load (std::memory_order_acquire);
    auto* const userBank = bank.load (std::memory_order_acquire);

    userLoaded = false;

    if (position > 0 && userBank != nullptr)
    {
        const auto bankGeneration = userBank->getGeneration();
        const auto irs = AmpCore::loadUserIrBank (*userBank);

        if (loadUserIr (engineA, *irs, position) && loadUserIr (engineB, *irs, position))
        {
            userLoaded = true;
            loadedUserIndex = position;
            loadedUserGeneration = generation;
            loadedBankGeneration = bankGeneration;
        }
    }

    if (! userLoaded)
    {
        loadFactoryIr (engineA, index);
        loadFactoryIr (engineB, index);
        loadedFactoryIndex = index;
    }

    crossfadeRunLength = 0;
    crossfadePosition = 0;
    activeIsA = true;
    busy.store (false);
    factoryIndexChanged.store (false);
    factoryPending.store (false);
    userPending.store (false);
    factoryIndex.store (index);
    startFadeIn();

    ready.store (true, std::memory_order_release);
}

void CabSlot::restartAfterSilence() noexcept
{
    if (! ready.load (std::memory_order_acquire))
        return;

    if (crossfadeRunLength > 0)
        finishCrossfade();

    // A response handed over and not yet heard takes over at once, as its crossfade would have
    // ended in the silence.
    startPendingCrossfade();

    if (crossfadeRunLength > 0)
        finishCrossfade();

    activeEngine().reset();
    fadeIn.setCurrentAndTargetValue (1.0f);
}

void CabSlot::startFadeIn() noexcept
{
    fadeIn.reset (fadeInSamples (spec.sampleRate));
    fadeIn.setCurrentAndTargetValue (0.0f);
    fadeIn.setTargetValue (1.0f);
}

void CabSlot::update (Contention contention)
{
    if (contention == Contention::wait)
    {
        const std::lock_guard<std::mutex> lock (engineMutex);
        updateLocked();
        return;
    }

    const std::unique_lock<std::mutex> lock (engineMutex, std::try_to_lock);

    if (lock.owns_lock())
        updateLocked();
}

void CabSlot::updateLocked()
{
    if (! prepared)
        return;

    if (! ready.load (std::memory_order_acquire))
    {
        restart (factoryIndex.load (std::memory_order_acquire));
        return;
    }

    // Pending before busy: process raises busy before it lowers a pending flag, so one of the
    // two is always seen while the audio thread may use the standby engine.
    if (factoryPending.load (std::memory_order_acquire) || userPending.load (std::memory_order_acquire) || busy.load (std::memory_order_acquire))
        return;

    const auto generation = userGeneration.load (std::memory_order_acquire);
    const auto position = userIndex.load (std::memory_order_acquire);
    auto* const userBank = bank.load (std::memory_order_acquire);
    auto& standby = standbyEngine();

    if (position > 0 && userBank != nullptr)
    {
        const auto bankGeneration = userBank->getGeneration();

        if (userLoaded && loadedUserIndex == position && loadedUserGeneration == generation && loadedBankGeneration == bankGeneration)
            return;

        if (! loadUserIr (standby, *AmpCore::loadUserIrBank (*userBank), position))
            return;

        userLoaded = true;
        loadedUserIndex = position;
        loadedUserGeneration = generation;
        loadedBankGeneration = bankGeneration;
        factoryIndexChanged.store (false);
        userPending.store (true, std::memory_order_release);
        return;
    }

    if (userLoaded)
    {
        const auto index = factoryIndex.load (std::memory_order_acquire);
        loadFactoryIr (standby, index);
        userLoaded = false;
        loadedFactoryIndex = index;
        factoryPending.store (true, std::memory_order_release);
        return;
    }

    // Taken before the index is read, so a change made meanwhile raises the flag again.
    if (! factoryIndexChanged.exchange (false, std::memory_order_acq_rel))
        return;

    const auto index = factoryIndex.load (std::memory_order_acquire);

    if (index != loadedFactoryIndex)
    {
        loadFactoryIr (standby, index);
        loadedFactoryIndex = index;
        factoryPending.store (true, std::memory_order_release);
    }
}

bool CabSlot::loadUserIr (CabConvolver& engine, const AmpCore::UserIRBank::List& irs, int position)
{
    if (position < 1 || position > static_cast<int> (irs.size()))
        return false;

    const auto& ir = irs[static_cast<size_t> (position - 1)];

    // The loader refuses these files; a list built otherwise leaves the slot as it is.
    if (! ir.isPlayableRate (ir.sampleRate))
        return false;

    engine.load (CabResponse::fromSamples (ir.samples, ir.sampleRate));
    return true;
}

void CabSlot::loadFactoryIr (CabConvolver& engine, int index)
{
    const auto clamped = clampFactoryIndex (index);
    const auto* ir = clamped <= static_cast<int> (factoryIrs.size()) ? &factoryIrs[static_cast<size_t> (clamped - 1)] : nullptr;
    auto response = ir != nullptr && ir->size > 0 ? CabResponse::fromWav (ir->data, static_cast<size_t> (ir->size)) : std::nullopt;

    if (! response.has_value())
    {
        // No factory IRs, or bytes that do not decode: a unit impulse.
        juce::AudioBuffer<float> unit (1, 1);
        unit.setSample (0, 0, 1.0f);
        response = CabResponse::fromSamples (unit, spec.sampleRate);
    }

    engine.load (*response);
}

int CabSlot::clampFactoryIndex (int index) const noexcept
{
    return std::max (1, std::min (index, static_cast<int> (factoryIrs.size())));
}

void CabSlot::setFactoryIndex (int index) noexcept
{
    const auto clamped = clampFactoryIndex (index);

    if (clamped != factoryIndex.load (std::memory_order_acquire))
    {
        factoryIndex.store (clamped, std::memory_order_release);
        factoryIndexChanged.store (true, std::memory_order_release);
    }
}

void CabSlot::setUserIndex (int position) noexcept
{
    userIndex.store (position, std::memory_order_release);
    userGeneration.fetch_add (1, std::memory_order_acq_rel);
}

void CabSlot::clearUserIndex() noexcept
{
    setUserIndex (0);
}

void CabSlot::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    ScopedFlushDenormals noDenormals;
    auto block = context.getOutputBlock();

    if (! ready.load (std::memory_order_acquire))
    {
        block.clear();
        return;
    }

    startPendingCrossfade();

    if (crossfadeRunLength > 0)
        processCrossfade (context);
    else
        activeEngine().process (block.getChannelPointer (0), block.getChannelPointer (0), static_cast<int> (block.getNumSamples()));

    // One engine, one channel: any further channel is a copy of the first.
    for (size_t channel = 1; channel < block.getNumChannels(); ++channel)
        block.getSingleChannelBlock (channel).copyFrom (block.getSingleChannelBlock (0));

    // The fade-in runs through crossfade blocks too: pausing it there would play those blocks
    // at full level between faded ones.
    applyFadeIn (block);
}

void CabSlot::advanceHandOver (int numSamples) noexcept
{
    if (! ready.load (std::memory_order_acquire))
        return;

    startPendingCrossfade();

    if (crossfadeRunLength > 0)
        advanceCrossfade (std::max (0, numSamples));
}

void CabSlot::startPendingCrossfade() noexcept
{
    for (auto* pending : { &userPending, &factoryPending })
    {
        if (pending->load (std::memory_order_acquire))
        {
            busy.store (true, std::memory_order_release);
            pending->store (false, std::memory_order_release);
            crossfadeRunLength = crossfadeLength;
            crossfadePosition = 0;
            return;
        }
    }
}

void CabSlot::processCrossfade (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto block = context.getOutputBlock();
    const auto numSamples = static_cast<int> (block.getNumSamples());

    if (block.getNumChannels() != 1 || numSamples > scratch.getNumSamples())
    {
        // Cannot be mixed through the mono scratch: the new response takes over at once rather
        // than leaving the slot waiting for a block it can mix.
        standbyEngine().process (block.getChannelPointer (0), block.getChannelPointer (0), numSamples);
        finishCrossfade();
        return;
    }

    auto incoming = juce::dsp::AudioBlock<float> (scratch).getSubBlock (0, static_cast<size_t> (numSamples));
    incoming.copyFrom (block);

    activeEngine().process (block.getChannelPointer (0), block.getChannelPointer (0), numSamples);
    standbyEngine().process (incoming.getChannelPointer (0), incoming.getChannelPointer (0), numSamples);

    auto* out = block.getChannelPointer (0);
    const auto* in = incoming.getChannelPointer (0);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto p = crossfadePosition + i;
        const auto a = p < crossfadeRunLength ? crossfadeTable[static_cast<size_t> (p)] : 1.0f;
        out[i] = a * in[i] + (1.0f - a) * out[i];
    }

    advanceCrossfade (numSamples);
}

void CabSlot::advanceCrossfade (int numSamples) noexcept
{
    crossfadePosition += numSamples;

    if (crossfadePosition >= crossfadeRunLength)
        finishCrossfade();
}

void CabSlot::finishCrossfade() noexcept
{
    crossfadeRunLength = 0;
    crossfadePosition = 0;
    activeIsA = ! activeIsA;
    scratch.clear();
    busy.store (false, std::memory_order_release);
}

void CabSlot::applyFadeIn (juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = std::min (fadeIn.getRemainingSteps(), static_cast<int> (block.getNumSamples()));

    for (int i = 0; i < numSamples; ++i)
    {
        const auto gain = fadeIn.getCurrentValue();

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            block.getChannelPointer (channel)[i] *= gain;

        fadeIn.getNextValue();
    }
}
