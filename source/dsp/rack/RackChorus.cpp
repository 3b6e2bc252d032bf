#include "RackChorus.h"
#include "dsp/shared/CpuDispatch.h"

#include "dsp/shared/LaneWidth.h"
#include "dsp/shared/ScopedFlushDenormals.h"

namespace
{
constexpr float defaultWidth = 0.2f;
constexpr float monoWidth = 0.05f;
/** The width blend goes in batches of the build's lanes (LaneWidth.h); the rows have room for a
    last partial batch of the widest. */
constexpr int widestBatch = 8;
/** The input counts as mono over a stretch of this many samples whose sides differ by less
    than 1e-4 of their sum. */
constexpr int imageStretch = 32;

/** Rows of wetBlock: the wet left and right, the right delayed, then per-sample values. */
enum Row
{
    wetLeftRow,
    wetRightRow,
    widenedRow,
    widthRow,
    angleRow, // the mix angle, then the dry gain
    wetGainRow,
    numRows
};

/** value where it is finite, else fallback: for a float or a batch. */
template <typename T>
T finiteOr (T value, T fallback) noexcept
{
    return Lanes::select (Lanes::isFinite (value), value, fallback);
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

    // The right engine runs a little later, deeper and faster than the left; setLevels() gives
    // the rates and depths.
    engines.prepare (sampleRate, static_cast<int> (maximumBlockSize));
    engines.setCentreDelay (0, centreDelayMs);
    engines.setFeedback (0, chorusFeedback);
    engines.setCentreDelay (1, centreDelayMs + 0.9f);
    engines.setFeedback (1, 1.2f * chorusFeedback);

    for (int lane = 0; lane < DualChorus::numLanes; ++lane)
        engines.setMix (lane, 1.0f);

    widthLine.prepare (static_cast<int> (std::ceil (0.005 * sampleRate)) + 8);
    widthDelay = juce::jlimit (1, widthLine.getMaximumDelay(), samplesForMs (0.45f));

    for (auto* ramp : { &mix, &width })
        ramp->reset (sampleRate, 0.023);

    enable.reset (sampleRate, 0.02);
    positionFade.reset (sampleRate, 0.035);

    dryBlock.setSize (2, static_cast<int> (maximumBlockSize));
    // Room for a last partial batch of the width blend.
    wetBlock.setSize (numRows, Lanes::roundedUpToBatches<widestBatch> (static_cast<int> (maximumBlockSize)));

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
    // The mix rises from nothing again, as after construction.
    mix.setCurrentAndTargetValue (0.0f);
    levelsKnown = false;
    imageLeft = imageStretch;
    imageDifference = imageSum = 0.0f;
}

void RackChorus::setSettling (bool shouldSettle) noexcept
{
    settling = shouldSettle;

    for (auto* ramp : { &mix, &enable, &positionFade, &width })
        ramp->setSettling (shouldSettle);
}

void RackChorus::setLevels (float newRate, float newDepth, float newMix) noexcept
{
    // The engines glide to new rates and depths themselves, sample by sample.
    const auto settings = engineSettings (newRate, newDepth);
    engines.setRate (0, settings.leftRate);
    engines.setDepth (0, settings.leftDepth);
    engines.setRate (1, settings.rightRate);
    engines.setDepth (1, settings.rightDepth);

    // After a reset the engines are empty: they start at these settings without a glide.
    if (! levelsKnown)
    {
        engines.reset();
        levelsKnown = true;
    }

    mix.setTargetValue (juce::jlimit (0.0f, 1.0f, newMix));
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

    // Started as after a long silence: the lines hold silence, and the chorus has long been heard.
    if (settling)
    {
        warmingUp = false;
        warmUpLeft = 0;
        enable.setCurrentAndTargetValue (1.0f);
    }
}

bool RackChorus::restsSilent() const noexcept
{
    const auto audibility = juce::jlimit (0.0f, 1.0f, mix.getCurrentValue() * enable.getCurrentValue() * positionFade.getCurrentValue());
    return audibility <= 1.0e-6f && ! (enable.isSmoothing() || positionFade.isSmoothing() || mix.isSmoothing());
}

bool RackChorus::runRamps (int from, int to) noexcept
{
    const auto* dryLeft = dryBlock.getReadPointer (0);
    const auto* dryRight = dryBlock.getReadPointer (1);
    auto* widths = wetBlock.getWritePointer (widthRow) + from;
    auto* angles = wetBlock.getWritePointer (angleRow) + from;
    const auto n = to - from;

    forEachRampValue (width, n, [widths] (int i, float v) { widths[i] = v; });

    const auto gainsMove = enable.isSmoothing() || positionFade.isSmoothing() || mix.isSmoothing();

    if (gainsMove)
    {
        for (int i = 0; i < n; ++i)
            angles[i] = juce::jlimit (0.0f, 1.0f, mix.getNextValue() * enable.getNextValue() * positionFade.getNextValue()) * juce::MathConstants<float>::halfPi;
    }
    else
    {
        std::fill_n (angles, n, juce::jlimit (0.0f, 1.0f, mix.getTargetValue() * enable.getTargetValue() * positionFade.getTargetValue()) * juce::MathConstants<float>::halfPi);
    }

    // One sample after another, so that the sums come out the same however the stretch is cut.
    for (int i = from; i < to; ++i)
    {
        imageDifference += std::abs (dryLeft[i] - dryRight[i]);
        imageSum += std::abs (dryLeft[i]) + std::abs (dryRight[i]);
    }

    imageLeft -= n;
    return gainsMove;
}

GALDREN_DISPATCHED void RackChorus::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto n = static_cast<int> (block.getNumSamples());
    const auto c = static_cast<int> (std::min<size_t> (block.getNumChannels(), 2));

    jassert (n <= static_cast<int> (maximumBlockSize));

    if (c == 0 || n == 0)
        return;

    ScopedFlushDenormals noDenormals;

    // Settling covers what was set before the first sample: the targets the chorus sets itself
    // from here on glide, at the same samples however the host cuts its calls.
    if (settling)
        setSettling (false);

    if (restsSilent())
    {
        if (fadingOut && ! warmingUp)
        {
            reset();
            return;
        }

        if (! enabled && ! warmingUp && ! switchPending && ! switchWaiting)
            return;
    }

    // Non-finite input must not reach the engines' lines and feedback.
    auto* dryLeft = dryBlock.getWritePointer (0);
    auto* dryRight = dryBlock.getWritePointer (1);
    const auto* inLeft = block.getChannelPointer (0);
    const auto* inRight = block.getChannelPointer (static_cast<size_t> (c - 1));

    Lanes::forEachBatchAtBuildWidth (n, [&]<typename T> (int i) {
        const auto left = finiteOr (Lanes::load<T> (inLeft + i), Lanes::splat<T> (0.0f));
        Lanes::store (dryLeft + i, left);
        Lanes::store (dryRight + i, finiteOr (Lanes::load<T> (inRight + i), left));
    });

    // The ramps sample by sample, in runs that end where a count does: the wait after a position
    // switch, the warm-up (the output starts there) and each stretch of the input image.
    auto outputFrom = warmingUp ? n : 0;
    auto gainsMove = false;

    for (int i = 0; i < n;)
    {
        if (switchWaiting && switchWait == 0)
        {
            positionFade.setTargetValue (1.0f);
            switchWaiting = false;
        }

        if (warmingUp && warmUpLeft == 0)
        {
            warmingUp = false;
            outputFrom = i;

            if (enabled)
                enable.setTargetValue (1.0f);
        }

        // A mono signal gets only a touch of the widening copy.
        if (imageLeft == 0)
        {
            const auto ratio = imageSum <= 1.0e-9f ? 0.0f : imageDifference / imageSum;
            width.setTargetValue (ratio < 1.0e-4f ? monoWidth : defaultWidth);
            imageLeft = imageStretch;
            imageDifference = imageSum = 0.0f;
        }

        auto run = std::min (n - i, imageLeft);

        if (switchWaiting)
            run = std::min (run, switchWait);

        if (warmingUp)
            run = std::min (run, warmUpLeft);

        gainsMove = runRamps (i, i + run) || gainsMove;

        if (switchWaiting)
            switchWait -= run;

        if (warmingUp)
            warmUpLeft -= run;

        i += run;
    }

    auto* wetLeft = wetBlock.getWritePointer (wetLeftRow);
    auto* wetRight = wetBlock.getWritePointer (wetRightRow);
    engines.process ({ dryLeft, dryRight }, { wetLeft, wetRight }, n);

    // The shelves run on copies, so that their states stay in registers.
    auto shelfLeft = wetShelf[0], shelfRight = wetShelf[1];

    for (int i = 0; i < n; ++i)
    {
        wetLeft[i] = shelfLeft.processSample (finiteOr (wetLeft[i], 0.0f));
        wetRight[i] = shelfRight.processSample (finiteOr (wetRight[i], 0.0f));
    }

    wetShelf = { shelfLeft, shelfRight };

    auto* widened = wetBlock.getWritePointer (widenedRow);
    const auto* widths = wetBlock.getReadPointer (widthRow);
    widthLine.delayBlock (wetRight, widened, n, widthDelay);

    // A batch at a time; the lanes past n hold stale samples and go unused. The width ramp is
    // never NaN, so the clamp is juce::jlimit's.
    Lanes::atBuildWidth ([&] (auto lanes) {
        using Floats = Lanes::Floats<lanes>;
        for (int i = 0; i < n; i += lanes)
        {
            const auto sample = Lanes::load<Floats> (wetRight + i);
            const auto widenedSample = Lanes::load<Floats> (widened + i);
            const auto delayed = Lanes::select (Lanes::isFinite (widenedSample), widenedSample, sample);
            const auto w = Lanes::clamp (Lanes::load<Floats> (widths + i), 0.0f, 1.0f);
            Lanes::store (wetRight + i, (1.0f - w) * sample + w * delayed);
        }
    });

    for (auto& shelf : wetShelf)
        shelf.snapToZero();

    // While warming up the engines only fill their lines; the output starts where it ends.
    if (outputFrom < n)
    {
        auto* outLeft = block.getChannelPointer (0);
        auto* outRight = c > 1 ? block.getChannelPointer (1) : nullptr;

        // The equal-power gains, per sample only while one of their ramps moves.
        auto* dryGain = wetBlock.getWritePointer (angleRow);
        auto* wetGain = wetBlock.getWritePointer (wetGainRow);

        if (gainsMove)
        {
            for (int i = outputFrom; i < n; ++i)
            {
                wetGain[i] = std::sin (dryGain[i]);
                dryGain[i] = std::cos (dryGain[i]);
            }
        }
        else if (steadyAngle.changed ({ dryGain[outputFrom] }))
        {
            steadyDryGain = std::cos (dryGain[outputFrom]);
            steadyWetGain = std::sin (dryGain[outputFrom]);
        }

        Lanes::forEachBatchAtBuildWidth (n - outputFrom, [&, from = outputFrom]<typename T> (int j) {
            const auto i = from + j;
            const auto dry = gainsMove ? Lanes::load<T> (dryGain + i) : Lanes::splat<T> (steadyDryGain);
            const auto wet = gainsMove ? Lanes::load<T> (wetGain + i) : Lanes::splat<T> (steadyWetGain);
            const auto left = finiteOr (Lanes::load<T> (wetLeft + i), Lanes::splat<T> (0.0f));
            Lanes::store (outLeft + i, dry * Lanes::load<T> (dryLeft + i) + wet * left);

            if (outRight != nullptr)
                Lanes::store (outRight + i, dry * Lanes::load<T> (dryRight + i) + wet * finiteOr (Lanes::load<T> (wetRight + i), left));
        });
    }

    // Faded out by the end of the call: from where the fade ended the output was the input, so
    // the reset lands on the same state however the host cuts its blocks.
    if (fadingOut && ! warmingUp && restsSilent())
        reset();
}
