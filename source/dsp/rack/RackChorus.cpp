#include "RackChorus.h"
#include "dsp/shared/CpuDispatch.h"

#include "dsp/rack/RampSpan.h"
#include "dsp/shared/Lanes.h"

namespace
{
constexpr float defaultWidth = 0.2f;
constexpr float monoWidth = 0.05f;
/** The width blend's batches, eight samples wide in every build. */
constexpr int batch = 8;

float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}
} // namespace

RackChorus::EngineSettings RackChorus::engineSettings (float rateParameter, float depthParameter) noexcept
{
    const auto r = juce::jlimit (0.0f, 10.0f, rateParameter);
    const auto d = juce::jlimit (0.0f, 1.0f, depthParameter);
    const auto leftRate = juce::jlimit (0.02f, 10.0f, 1.1f * r);
    const auto leftDepth = juce::jlimit (0.0f, 1.0f, 1.35f * d);
    return { leftRate, leftDepth, juce::jlimit (0.02f, 10.0f, 1.035f * leftRate + 0.03f), juce::jlimit (0.0f, 1.0f, 1.18f * leftDepth) };
}

int RackChorus::samplesForMs (float ms) const noexcept
{
    return juce::roundToInt (std::max (sampleRate, 1.0) * ms / 1000.0);
}

void RackChorus::prepare (const juce::dsp::ProcessSpec& spec)
{
    maximumBlockSize = spec.maximumBlockSize;
    sampleRate = spec.sampleRate;

    for (auto& shelf : wetShelf)
        shelf.setCoefficients (BiquadDesign::highShelf (sampleRate, 14000.0f, 0.707f, std::pow (10.0f, -0.15f)));

    // The right engine runs a little later, deeper and faster than the left; process()
    // replaces the rates and depths every block.
    engines.prepare (sampleRate, static_cast<int> (maximumBlockSize));
    engines.setCentreDelay (0, centreDelayMs);
    engines.setFeedback (0, chorusFeedback);
    engines.setCentreDelay (1, centreDelayMs + 0.9f);
    engines.setFeedback (1, 1.2f * chorusFeedback);

    for (int lane = 0; lane < DualChorus::numLanes; ++lane)
        engines.setMix (lane, 1.0f);

    engines.setRate (0, 0.15f);
    engines.setDepth (0, 0.25f);
    engines.setRate (1, 0.15525f);
    engines.setDepth (1, 0.295f);

    widthLine.prepare (static_cast<int> (std::ceil (0.005 * sampleRate)) + 8);
    widthDelay = juce::jlimit (1, widthLine.getMaximumDelay(), samplesForMs (0.45f));

    for (auto* ramp : { &rate, &depth, &mix, &width })
        ramp->reset (sampleRate, 0.023);

    enable.reset (sampleRate, 0.02);
    positionFade.reset (sampleRate, 0.035);

    dryBlock.setSize (2, static_cast<int> (maximumBlockSize));
    // Left, right, right delayed, and the dry and wet gains of the mix; room for a last partial
    // batch of the width blend.
    wetBlock.setSize (5, Lanes::roundedUpToBatches<batch> (static_cast<int> (maximumBlockSize)));

    reset();
    position = pendingPosition = false;
}

void RackChorus::clearWetState() noexcept
{
    for (auto& shelf : wetShelf)
        shelf.reset();

    engines.reset();
    widthLine.clear();
    wetBlock.clear();
}

void RackChorus::reset() noexcept
{
    pendingPosition = position;
    warmUpLeft = 0;
    enable.setCurrentAndTargetValue (0.0f);
    switchPending = positionKnown = switchWaiting = fadingOut = enabled = warmingUp = false;
    switchWait = 0;
    positionFade.setCurrentAndTargetValue (1.0f);
    clearWetState();
    dryBlock.clear();
    width.setCurrentAndTargetValue (defaultWidth);
}

void RackChorus::setLevels (float newRate, float newDepth, float newMix) noexcept
{
    rate.setTargetValue (juce::jlimit (0.0f, 10.0f, newRate));
    depth.setTargetValue (juce::jlimit (0.0f, 1.0f, newDepth));
    mix.setTargetValue (juce::jlimit (0.0f, 1.0f, newMix));
}

void RackChorus::setEnabled (bool on) noexcept
{
    if (on)
    {
        enabled = true;

        // During a warm-up the enable ramp rises when the warm-up ends.
        if (! warmingUp && warmUpLeft <= 0)
            enable.setTargetValue (1.0f);

        return;
    }

    enabled = warmingUp = false;
    warmUpLeft = 0;
    enable.setTargetValue (0.0f);
}

void RackChorus::switchNow (bool post) noexcept
{
    position = pendingPosition = post;
    switchPending = false;
    switchWait = 0;
    switchWaiting = false;
    positionFade.setCurrentAndTargetValue (1.0f);
}

void RackChorus::requestPosition (bool post) noexcept
{
    if (! positionKnown)
    {
        positionKnown = true;
        switchNow (post);
        return;
    }

    // Still warming up: nothing is audible yet, so the switch needs no fade.
    if (warmingUp || warmUpLeft > 0)
    {
        switchNow (post);
        return;
    }

    if (switchPending)
    {
        pendingPosition = post;
        return;
    }

    if (post == position)
        return;

    switchPending = true;
    pendingPosition = post;
    positionFade.setTargetValue (0.0f);
}

void RackChorus::finishPositionSwitch() noexcept
{
    if (! switchPending || positionFade.getCurrentValue() > 1.0e-4f || positionFade.isSmoothing())
        return;

    positionFade.setCurrentAndTargetValue (0.0f);
    position = pendingPosition;
    switchPending = false;
    clearWetState();
    switchWait = std::max (1, samplesForMs (centreDelayMs + 24.0f));
    switchWaiting = true;
}

void RackChorus::beginWarmUp() noexcept
{
    enabled = warmingUp = true;
    enable.setCurrentAndTargetValue (0.0f);
    warmUpLeft = std::max (0, samplesForMs (centreDelayMs + 14.0f));
}

void RackChorus::start() noexcept
{
    fadingOut = false;
    beginWarmUp();
}

bool RackChorus::isActive() const noexcept
{
    return fadingOut || warmingUp || warmUpLeft > 0 || enabled
           || enable.isSmoothing() || positionFade.isSmoothing() || mix.isSmoothing()
           || enable.getTargetValue() > 1.0e-4f;
}

GALDREN_DISPATCHED void RackChorus::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto n = static_cast<int> (block.getNumSamples());
    const auto c = static_cast<int> (std::min<size_t> (block.getNumChannels(), 2));

    if (c == 0 || n == 0 || n > static_cast<int> (maximumBlockSize))
        return;

    juce::ScopedNoDenormals noDenormals;

    if (switchWaiting)
    {
        switchWait = std::max (0, switchWait - n);

        if (switchWait == 0)
        {
            positionFade.setTargetValue (1.0f);
            switchWaiting = false;
        }
    }

    if (warmingUp && warmUpLeft <= 0)
    {
        warmingUp = false;

        if (enabled)
            enable.setTargetValue (1.0f);
    }

    // Non-finite input must not reach the engines' lines and feedback.
    auto* dryLeft = dryBlock.getWritePointer (0);
    auto* dryRight = dryBlock.getWritePointer (1);
    const auto* inLeft = block.getChannelPointer (0);
    const auto* inRight = block.getChannelPointer (static_cast<size_t> (c - 1));

    for (int i = 0; i < n; ++i)
    {
        dryLeft[i] = finiteOr (inLeft[i], 0.0f);
        dryRight[i] = finiteOr (inRight[i], dryLeft[i]);
    }

    const auto enableSpan = RampSpan::advance (enable, n);
    const auto mixSpan = RampSpan::advance (mix, n);
    const auto fadeSpan = RampSpan::advance (positionFade, n);
    const auto rateSpan = RampSpan::advance (rate, n);
    const auto depthSpan = RampSpan::advance (depth, n);
    const auto widthSpan = RampSpan::advance (width, n);

    const auto audibility = juce::jlimit (0.0f, 1.0f, mixSpan.average() * enableSpan.average() * fadeSpan.average());
    const auto rampsRunning = enable.isSmoothing() || positionFade.isSmoothing() || mix.isSmoothing();
    const auto silent = audibility <= 1.0e-6f && ! rampsRunning;

    if (fadingOut && ! warmingUp && silent)
    {
        reset();
        return;
    }

    if (! enabled && ! warmingUp && ! switchPending && ! switchWaiting && silent)
        return;

    // A mono signal gets only a touch of the widening copy.
    {
        float difference = 0.0f, sum = 0.0f;

        for (int i = 0; i < std::min (32, n); ++i)
        {
            difference += std::abs (dryLeft[i] - dryRight[i]);
            sum += std::abs (dryLeft[i]) + std::abs (dryRight[i]);
        }

        const auto ratio = sum <= 1.0e-9f ? 0.0f : difference / sum;
        width.setTargetValue (ratio < 1.0e-4f ? monoWidth : defaultWidth);
    }

    const auto settings = engineSettings (rateSpan.average(), depthSpan.average());
    engines.setRate (0, settings.leftRate);
    engines.setDepth (0, settings.leftDepth);
    engines.setRate (1, settings.rightRate);
    engines.setDepth (1, settings.rightDepth);

    auto* wetLeft = wetBlock.getWritePointer (0);
    auto* wetRight = wetBlock.getWritePointer (1);
    engines.process ({ dryLeft, dryRight }, { wetLeft, wetRight }, n);

    // The shelves run on copies, so that their states stay in registers.
    auto shelfLeft = wetShelf[0], shelfRight = wetShelf[1];

    for (int i = 0; i < n; ++i)
    {
        wetLeft[i] = shelfLeft.processSample (finiteOr (wetLeft[i], 0.0f));
        wetRight[i] = shelfRight.processSample (finiteOr (wetRight[i], 0.0f));
    }

    wetShelf = { shelfLeft, shelfRight };

    auto* widened = wetBlock.getWritePointer (2);
    widthLine.delayBlock (wetRight, widened, n, widthDelay);
    const auto step = RampSpan::stepFor (n);

    // Eight at a time; the lanes past n hold stale samples and go unused. The width ramp is
    // never NaN, so the clamp is juce::jlimit's.
    for (int i = 0; i < n; i += batch)
    {
        using Floats = Lanes::Floats<batch>;
        const auto sample = Lanes::load<Floats> (wetRight + i);
        const auto widenedSample = Lanes::load<Floats> (widened + i);
        const auto delayed = Lanes::select (Lanes::isFinite (widenedSample), widenedSample, sample);
        const auto w = Lanes::clamp (widthSpan.start + (widthSpan.end - widthSpan.start) * (Lanes::toFloats (Lanes::ramp<batch>() + i) * step), 0.0f, 1.0f);
        Lanes::store (wetRight + i, (1.0f - w) * sample + w * delayed);
    }

    for (auto& shelf : wetShelf)
        shelf.snapToZero();

    // While warming up the engines only fill their lines.
    if (warmingUp && warmUpLeft > 0)
    {
        warmUpLeft = std::max (0, warmUpLeft - n);

        if (warmUpLeft == 0 && enabled)
        {
            warmingUp = false;
            enable.setTargetValue (1.0f);
        }

        return;
    }

    auto* outLeft = block.getChannelPointer (0);
    auto* outRight = c > 1 ? block.getChannelPointer (1) : nullptr;

    // The equal-power gains move only while one of their ramps does.
    const auto mixAngle = [&] (float t) {
        return juce::jlimit (0.0f, 1.0f, mixSpan.at (t) * enableSpan.at (t) * fadeSpan.at (t)) * juce::MathConstants<float>::halfPi;
    };
    const auto gainsMoving = mixSpan.start != mixSpan.end || enableSpan.start != enableSpan.end || fadeSpan.start != fadeSpan.end;
    auto* dryGain = wetBlock.getWritePointer (3);
    auto* wetGain = wetBlock.getWritePointer (4);

    if (gainsMoving)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto th = mixAngle (static_cast<float> (i) * step);
            dryGain[i] = std::cos (th);
            wetGain[i] = std::sin (th);
        }
    }
    else
    {
        std::fill_n (dryGain, n, std::cos (mixAngle (0.0f)));
        std::fill_n (wetGain, n, std::sin (mixAngle (0.0f)));
    }

    for (int i = 0; i < n; ++i)
        outLeft[i] = dryGain[i] * dryLeft[i] + wetGain[i] * finiteOr (wetLeft[i], 0.0f);

    if (outRight != nullptr)
        for (int i = 0; i < n; ++i)
            outRight[i] = dryGain[i] * dryRight[i] + wetGain[i] * finiteOr (wetRight[i], finiteOr (wetLeft[i], 0.0f));
}
