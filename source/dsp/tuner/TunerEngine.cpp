/*
 * Runs the tuner's analysis on its own thread: runPass pulls input from the fifo into a sliding
 * window, and each full window is conditioned, pitch-estimated and tracked by analyseWindow, which
 * publishes one reading per hop and then moves the window on by a hop. Pitch comes from YIN on a
 * centre-clipped band, with a spectral cross-check for low notes in fast mode. Note tracking
 * acquires, changes and steps notes through shift-register confidence histories and countdowns
 * kept in samples, then smooths the cents with an adaptive one-pole filter. prepare must run
 * before the thread starts, and tracking resets from other threads are deferred through an atomic
 * flag.
 */
#include "TunerEngine.h"

#include "SquareSums.h"
#include "Parabola.h"
#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/LaneWidth.h"
#include "dsp/shared/ScopedFlushDenormals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Level floor: windows below it count toward silence, and the 0..1 level maps -69..0 dB onto that
// range (-34.5 dB gives 0.5).
constexpr float lowestLevelDb = -69.0f;
constexpr double silenceSeconds = 0.25;
constexpr double forgetAfterSilenceSeconds = 0.4;
constexpr double forgetAfterNoDetectionSeconds = 0.2;

// Accepts exactly the four-bit values with three or four bits set; callers shift each hop into bit
// 0 and mask the history to four bits.
bool isConfidentHistory (int history) noexcept
{
    // at least three of the last four hops confident, the newest among them
    return history == 7 || history == 11 || history == 13 || history == 14 || history == 15;
}

// Timestamp for published readings, in seconds.
double nowSeconds() noexcept
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

// Replaces NaN and infinity with 0, a lane batch at a time.
GALDREN_DISPATCHED void zeroNonFinite (float* samples, int count) noexcept
{
    Lanes::forEachBatchAtBuildWidth (count, [samples]<typename T> (int i) {
        const auto v = Lanes::load<T> (samples + i);
        Lanes::store (samples + i, Lanes::select (Lanes::isFinite (v), v, T {}));
    });
}
} // namespace

// Listening to itself lets exitSignalSent notify the thread, so a wait in run ends at once on
// stop.
TunerEngine::TunerEngine (TunerFifo* fifoToUse, TunerResult* resultToUse)
    : juce::Thread ("TunerEngine"),
      fifo (fifoToUse),
      result (resultToUse)
{
    addListener (this);
}

TunerEngine::~TunerEngine()
{
    // A thread that outlived its owner's timed stop is still waited for: run() uses our members.
    stopThread (-1);
    removeListener (this);
}

// The window and hop are fixed in samples whatever the rate, so at 48 kHz a hop is 8 ms and a
// window about 53 ms.
void TunerEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    windowSize = 2560;
    hopSize = 384;

    constexpr auto butterworthQ = 0.70710678f;
    conditioner.setCoefficients (BiquadDesign::highPass (sampleRate, 23.0f, butterworthQ),
                                 BiquadDesign::lowPass (sampleRate, 3000.0f, butterworthQ),
                                 BiquadDesign::lowPass (sampleRate, 2800.0f, butterworthQ));
    conditioner.reset();

    search.prepare (windowSize);

    // Smallest power of two holding the window: 2560 gives 4096, and 2049 score bins.
    auto fftSize = 1;
    while (fftSize < windowSize)
        fftSize *= 2;
    spectrum.prepare (fftSize);
    spectralScores.assign ((size_t) fftSize / 2 + 1, 0.0f);

    hannWindow.assign ((size_t) windowSize, 1.0f);
    // Symmetric Hann, zero at both ends; a one-sample window stays at 1 rather than dividing by
    // zero.
    if (windowSize > 1)
        for (int i = 0; i < windowSize; ++i)
            hannWindow[(size_t) i] = (float) (0.5 * (1.0 - std::cos (juce::MathConstants<double>::twoPi * i / (windowSize - 1))));

    // Room for the window to move on by many hops before it is copied back to the start.
    for (auto* buffer : { &analysisBuffer, &work, &bandWide, &bandNarrow })
        buffer->assign ((size_t) windowSize * 8, 0.0f);
    clipped.assign ((size_t) windowSize, 0.0f);
    windowStart = analysisFill = conditionedFill = 0;

    if (fifo != nullptr)
        fifo->resetCounters();

    // Per-hop one-pole coefficients exp(-hop/tau): at 48 kHz a hop is 0.008 s, so tau 0.127 gives
    // about 0.939. A smaller tau gives a smaller alpha, which follows the input faster.
    const auto hopSeconds = hopSize / sampleRate;
    alphaNormalQuick = (float) std::exp (-hopSeconds / 0.127);
    alphaNormalSteady = (float) std::exp (-hopSeconds / 0.288);
    alphaFastQuick = (float) std::exp (-hopSeconds / 0.14);
    alphaFastSteady = (float) std::exp (-hopSeconds / 0.317);

    // The pending flag is cleared first so a reset requested before prepare is not applied again
    // on the next pass.
    trackingResetPending.store (false);
    clearTrackingState();
    centsHistory.fill (0.0f);
    historyWrite = historyCount = 0;
    centsAnchor = 0.0f;
    // At 48 kHz this is 2640 samples, about seven hops.
    normalHoldLength = samplesFor (0.055);
}

void TunerEngine::resetTrackingState() noexcept
{
    // Only sets a flag; runPass clears the state on the analysis thread, so the two threads never
    // write the tracking fields at once.
    trackingResetPending.store (true);
}

void TunerEngine::setReferencePitch (float hz) noexcept
{
    if (std::isfinite (hz))
        referencePitch.store (juce::jlimit (390.0f, 470.0f, hz));
}

// Leaves the window buffers, filters and cents history alone; historyCount and centsAnchor are
// only reset by prepare or on silence.
void TunerEngine::clearTrackingState() noexcept
{
    smootherReady = false;
    smoothedCents = 0.0f;
    lowLevelTime = 0;
    lastReading = {};
    spectralCheckRemaining = noDetectionTime = holdRemaining = 0;
    currentNote = -1;
    acquireNote = -1;
    acquireHistory = acquireTime = 0;
    changeNote = -1;
    changeHistory = changeTime = 0;
    lockRemaining = stepHoldTime = stepCooldown = timeOnNote = hysteresisRemaining = 0;
}

void TunerEngine::run()
{
    // The panel takes a reading every 16 ms; waking every other of its ticks, the engine hands it
    // a reading at most 32 ms old and costs the process half the wake-ups (the analysis counts
    // samples, not time, so it gives the same readings).
    constexpr int idleWaitMs = 32;

    while (! threadShouldExit())
        if (runPass() == Pass::idle)
            wait (idleWaitMs); // woken at once by the exit signal
}

// Returns idle when unprepared or the fifo gave nothing, filling while the window is short, and
// analysed after one analysis. After a shift the window already holds windowSize - hopSize
// samples, so each analysis waits for just one new hop.
TunerEngine::Pass TunerEngine::runPass() noexcept
{
    if (trackingResetPending.exchange (false))
        clearTrackingState();

    if (fifo == nullptr || analysisBuffer.empty()) // not prepared
        return Pass::idle;

    if (analysisFill < windowSize)
    {
        auto* const window = analysisBuffer.data() + windowStart;
        const auto taken = fifo->pull (window + analysisFill, windowSize - analysisFill);

        if (taken == 0)
            return Pass::idle;

        // one bad sample would otherwise stick in the filters until the next prepare
        zeroNonFinite (window + analysisFill, taken);

        analysisFill += taken;

        if (analysisFill < windowSize)
            return Pass::filling;
    }

    analyseWindow();
    return Pass::analysed;
}

// Rounds to the nearest sample, so 0.055 s at 48 kHz is 2640.
int TunerEngine::samplesFor (double seconds) const noexcept
{
    return (int) std::lround (sampleRate * seconds);
}

// Compares a sample count against seconds at the current rate; the boundary counts as reached.
bool TunerEngine::reached (int samples, double seconds) const noexcept
{
    return samples / sampleRate >= seconds;
}

// Fields in order: acquire, change, step, onNote, cooldown and the step threshold in cents. Normal
// mode ignores the frequency, and fast mode uses the shortest acquire and change times between 180
// and 320 Hz.
TunerEngine::Times TunerEngine::timesFor (bool fast, float frequency) noexcept
{
    if (! fast)
        return { 0.126, 0.184, 0.125, 0.095, 0.207, 51.5 };

    if (frequency < 180.0f)
        return { 0.055, 0.06, 0.095, 0.07, 0.14, 50.8 };

    if (frequency < 320.0f)
        return { 0.0451, 0.0504, 0.0836, 0.063, 0.14, 50.8 };

    return { 0.055, 0.055, 0.08, 0.06, 0.14, 50.8 };
}

// Note 69 sounds at the reference pitch, so 440 Hz against note 69 at A4 = 440 gives 0 cents, and
// one semitone up gives +100.
float TunerEngine::centsRelativeTo (float frequency, int note) const noexcept
{
    const auto noteHz = referencePitch.load() * std::pow (2.0f, (float) (note - 69) / 12.0f);
    return 1200.0f * std::log2 (frequency / noteHz);
}

GALDREN_DISPATCHED void TunerEngine::analyseWindow() noexcept
{
    ScopedFlushDenormals noDenormals;

    // Level is measured on the raw window, before conditioning; the 1e-7 floor keeps log10 finite
    // (about -140 dB).
    const auto rms = computeRms (analysisBuffer.data() + windowStart, windowSize);
    const auto levelDb = 20.0f * std::log10 (std::max (1.0e-7f, rms));
    lowLevelTime = levelDb < lowestLevelDb ? lowLevelTime + hopSize : 0;
    const auto level = (juce::jlimit (lowestLevelDb, 0.0f, levelDb) - lowestLevelDb) / -lowestLevelDb;
    const auto fast = fastMode.load();
    spectralCheckRemaining = std::max (0, spectralCheckRemaining - hopSize);
    // Conditioning runs on every analysis, silent or not, so the filters keep seeing each new
    // sample exactly once.
    condition();

    // After 0.25 s below the floor a default reading is published while the note is kept; at 0.4 s
    // the note and acquisition state are dropped too.
    if (reached (lowLevelTime, silenceSeconds))
    {
        stepHoldTime = stepCooldown = timeOnNote = hysteresisRemaining = 0;
        changeNote = -1;
        changeHistory = changeTime = 0;

        TunerReading silent;
        silent.timeSeconds = nowSeconds();
        publish (silent);
        shiftWindow();

        if (reached (lowLevelTime, forgetAfterSilenceSeconds))
        {
            currentNote = acquireNote = -1;
            historyCount = spectralCheckRemaining = noDetectionTime = acquireHistory = acquireTime = 0;
            changeNote = -1;
            changeHistory = changeTime = 0;
            lockRemaining = stepHoldTime = stepCooldown = timeOnNote = hysteresisRemaining = 0;
        }
        return;
    }

    const auto held = currentNote >= 0;
    // A held note gets lower gates, so it is easier to keep than to find.
    const auto gate = held ? 0.40f : 0.45f;
    const auto levelGate = held ? 0.05f : 0.09f;

    // Too quiet a window cannot pass the gates whatever its pitch: no estimate, confidence 0.
    const auto estimated = level >= levelGate ? estimate (fast) : PitchEstimate {};
    const auto f = estimated.frequencyHz;
    const auto conf = estimated.confidence;

    if (! (f > 0.0f && conf > gate))
    {
        publishNoDetection (conf, level, fast);
        return;
    }

    noDetectionTime = 0;
    const auto times = timesFor (fast, f);

    // nearest note, with exact half-way cents going up
    const auto reference = referencePitch.load();
    // Example at A4 = 440 and 450 Hz: 12*log2(450/440) is about 0.389, floor(69.889) is 69, and c0
    // is about +38.9 cents, so the note is 69.
    const auto nearest = juce::jlimit (0, 127, (int) std::floor (12.0f * std::log2 (f / reference) + 69.0f + 0.5f));
    const auto c0 = centsRelativeTo (f, nearest);
    // Absorbs float rounding at the half-way point: c0 of +50 or more moves to the note above,
    // while c0 of -50 or below ends back on nearest after the two steps.
    auto note = c0 <= -50.0f ? nearest - 1 : nearest;
    if ((c0 <= -50.0f ? c0 + 100.0f : c0) >= 50.0f)
        ++note;
    note = juce::jlimit (0, 127, note);

    // To leave a held note for a neighbour, the cents against the held note must pass 50 + h. With
    // A4 held in normal mode, a frequency at +55 cents rounds to note 70 but stays 69, since 55 <
    // 58.6.
    if (held && std::abs (note - currentNote) == 1)
    {
        const auto cc = centsRelativeTo (f, currentNote);
        const auto h = fast ? 3.0f : 8.6f;

        if ((note > currentNote && cc < 50.0f + h) || (note < currentNote && cc > -50.0f - h))
            note = currentNote;
    }

    auto justChanged = false;

    if (! held)
    {
        if (note != acquireNote)
        {
            acquireNote = note;
            acquireHistory = acquireTime = 0;
        }

        // Acquiring needs three of the last four hops beating the gate by 0.05, and the acquire
        // time spent on the same candidate. At 48 kHz the normal 0.126 s is 16 hops, and a new
        // candidate note restarts both.
        acquireHistory = ((acquireHistory << 1) | (conf > gate + 0.05f ? 1 : 0)) & 0xF;
        acquireTime += hopSize;

        if (! (isConfidentHistory (acquireHistory) && reached (acquireTime, times.acquire)))
        {
            TunerReading searching;
            searching.confidence = conf;
            searching.level = level;
            searching.timeSeconds = nowSeconds();
            publish (searching);
            shiftWindow();
            return;
        }

        lockOnto (acquireNote, f, fast ? 0.06 : 0.12, fast);
        justChanged = true;
    }
    else
    {
        lockRemaining = std::max (0, lockRemaining - hopSize);
        stepCooldown = std::max (0, stepCooldown - hopSize);
        hysteresisRemaining = std::max (0, hysteresisRemaining - hopSize);

        // In normal mode every hop that disagrees with the held note re-arms a 0.115 s hold that
        // narrows and damps the display further down.
        if (! fast && note != currentNote)
            hysteresisRemaining = std::max (hysteresisRemaining, samplesFor (0.115));

        if (note == currentNote)
        {
            changeNote = -1;
            changeHistory = changeTime = 0;
            timeOnNote += hopSize;
        }
        else
        {
            timeOnNote = 0;

            if (note != changeNote)
            {
                changeNote = note;
                changeHistory = changeTime = 0;
            }

            const auto margin = fast ? 0.045f : 0.075f;
            changeHistory = ((changeHistory << 1) | (conf > gate + margin ? 1 : 0)) & 0xF;
            changeTime += hopSize;

            // A change also waits for the lock time from the last lock or step to run out.
            if (isConfidentHistory (changeHistory) && reached (changeTime, times.change) && lockRemaining == 0)
            {
                lockOnto (changeNote, f, fast ? 0.06 : 0.16, fast);
                justChanged = true;
            }
        }
    }

    // Cents against the held note, unwrapped across whole semitones after a jump.
    auto x = centsRelativeTo (f, currentNote);
    const auto anchorApplies = historyCount > 0 || smootherReady;
    const auto jump = anchorApplies && std::abs (x - centsAnchor) > 75.0f;

    if (justChanged || jump)
    {
        const auto target = anchorApplies ? centsAnchor : x;
        auto best = x;
        for (const auto candidate : { x - 200.0f, x - 100.0f, x + 100.0f, x + 200.0f })
            if (std::abs (candidate - target) < std::abs (best - target))
                best = candidate;
        x = best;
    }

    // Reseeds the history with the new note's cents so the median holds no values from the old
    // note.
    if (justChanged)
    {
        centsHistory[0] = x;
        historyWrite = historyCount = 1;
        smootherReady = false;
        centsAnchor = x;
    }

    centsHistory[(size_t) historyWrite] = x;
    historyWrite = (historyWrite + 1) % (int) centsHistory.size();
    historyCount = std::min (historyCount + 1, (int) centsHistory.size());
    const auto median = medianOfRecentCents();

    const auto quick = fast ? alphaFastQuick : alphaNormalQuick;
    const auto steady = fast ? alphaFastSteady : alphaNormalSteady;
    // The mix goes up to 0.9 toward the quick coefficient as the median moves away from the anchor
    // (full at 12 cents) and as confidence rises above the gate. At 6 cents away with confidence
    // half-way from the gate to 1, mix is 0.45.
    const auto sA = juce::jlimit (0.0f, 1.0f, std::abs (median - centsAnchor) / 12.0f);
    const auto sB = juce::jlimit (0.0f, 1.0f, (conf - gate) / (1.0f - gate));
    const auto mix = 0.9f * juce::jlimit (0.0f, 1.0f, 0.5f * sA + 0.5f * sB);
    const auto alpha = (1.0f - mix) * steady + mix * quick;

    // The first value seeds the smoother, so it does not ramp up from 0.
    if (! smootherReady)
    {
        smoothedCents = median;
        smootherReady = true;
    }

    // Alpha weights the previous output: a larger alpha is steadier.
    smoothedCents = (1.0f - alpha) * median + alpha * smoothedCents;
    auto s = smoothedCents;

    const auto holdActive = ! fast && hysteresisRemaining > 0;
    // During the hold, the move from the anchor is cut to 24% and the result is scaled by 0.931.
    // Anchor 10 and s 20 give (10 + 2.4) * 0.931, about 11.5.
    if (holdActive)
        s = (centsAnchor + 0.24f * (s - centsAnchor)) * (1.0f - 0.069f);

    // Above 280 Hz, moves within 0.35 cents of the anchor are shrunk by 6%, which steadies the
    // needle on high notes.
    if (f >= 280.0f && std::abs (s - centsAnchor) <= 0.35f)
        s = centsAnchor + 0.94f * (s - centsAnchor);

    centsAnchor = s;
    // Counts hops held at or past the half-way point with a margin of confidence; any other hop
    // restarts the count.
    stepHoldTime = (std::abs (s) >= 49.5f && conf > gate + 0.05f) ? stepHoldTime + hopSize : 0;

    // Stepping moves the note one semitone toward the drift, but only when no lock, cooldown,
    // hold, acquisition or pending change is running and the drift has lasted both the onNote and
    // step times past the threshold.
    if (lockRemaining == 0 && stepCooldown == 0 && hysteresisRemaining == 0
        && acquireNote < 0 && changeNote < 0
        && reached (timeOnNote, times.onNote) && reached (stepHoldTime, times.step)
        && std::abs (s) >= times.stepThresholdCents)
    {
        const auto stepped = juce::jlimit (0, 127, currentNote + (s > 0.0f ? 1 : -1));

        // At note 0 or 127 the step has nowhere to go, so only the step count restarts.
        if (stepped == currentNote)
        {
            stepHoldTime = 0;
        }
        else
        {
            currentNote = stepped;
            changeNote = -1;
            changeHistory = changeTime = 0;
            lockRemaining = samplesFor (fast ? 0.075 : 0.12);
            if (fast)
                spectralCheckRemaining = samplesFor (0.07);
            stepCooldown = samplesFor (times.cooldown);
            timeOnNote = hysteresisRemaining = stepHoldTime = 0;

            // The cents restart against the new note with the smoother already seeded, so the
            // display jumps straight to that value instead of easing toward it.
            const auto restart = centsRelativeTo (f, currentNote);
            centsHistory[0] = restart;
            historyWrite = historyCount = 1;
            smootherReady = true;
            smoothedCents = centsAnchor = s = restart;
        }
    }

    const auto displayLimit = holdActive ? 35.0f : 80.0f;

    TunerReading reading;
    reading.valid = true;
    reading.frequencyHz = f;
    reading.midiNote = currentNote;
    reading.cents = juce::jlimit (-displayLimit, displayLimit, s);
    reading.confidence = conf;
    reading.level = level;
    reading.timeSeconds = nowSeconds();
    publish (reading);

    // Kept for the fading hold in publishNoDetection.
    lastReading = reading;
    holdRemaining = fast ? samplesFor (0.03) : normalHoldLength;
    shiftWindow();
}

// After a shift, conditionedFill is windowSize - hopSize, so only the newest hop is filtered; the
// overlap was filtered before and moved along by shiftWindow.
void TunerEngine::condition() noexcept
{
    // Only the samples that arrived since the last analysis: the filters see the input once, in order.
    const auto from = (size_t) (windowStart + conditionedFill);
    conditioner.process (analysisBuffer.data() + from, work.data() + from, bandWide.data() + from, bandNarrow.data() + from, windowSize - conditionedFill);
    conditionedFill = windowSize;
}

TunerEngine::PitchEstimate TunerEngine::estimate (bool fast) noexcept
{
    const auto rate = (float) sampleRate;

    if (! fast)
    {
        // Normal mode runs YIN up to 3000 Hz on the wide band with the stronger clip. Fast mode
        // uses the narrow band, the gentler clip, a 2200 Hz ceiling, the lag-dependent threshold
        // and the wider candidate set.
        centreClip (bandWide.data() + windowStart, clipped.data(), windowSize);
        return estimatePitchYin (clipped.data(), windowSize, rate, 3000.0f, false, false);
    }

    centreClipGentle (bandNarrow.data() + windowStart, clipped.data(), windowSize);
    auto yin = estimatePitchYin (clipped.data(), windowSize, rate, 2200.0f, true, true);

    // Low notes are confirmed on the unclipped, full-band window while searching or just after a change.
    if ((currentNote < 0 || spectralCheckRemaining > 0) && yin.frequencyHz > 0.0f && yin.frequencyHz < 280.0f)
    {
        const auto spectral = estimatePitchSpectral (work.data() + windowStart, windowSize, rate, 2600.0f, 520.0f, 620.0f);
        const auto usable = spectral.frequencyHz > 0.0f && spectral.confidence > 0.24f;

        // A weak YIN result gives way to any usable spectral one. A stronger one gives way only
        // between 240 and 280 Hz, when both agree within 25 cents and the spectral estimate is
        // more confident.
        if (yin.confidence <= 0.18f)
        {
            if (usable)
                return spectral;
        }
        else if (usable && yin.frequencyHz >= 240.0f
                 && std::abs (1200.0f * std::log2 (yin.frequencyHz / spectral.frequencyHz)) <= 25.0f
                 && spectral.confidence > yin.confidence)
        {
            return spectral;
        }
    }

    return yin;
}

// Takes a note and restarts every timer, history and the smoother. The anchor is set to the
// locking frequency's cents so the next unwrap has a reference.
void TunerEngine::lockOnto (int note, float frequency, double lockSeconds, bool fast) noexcept
{
    currentNote = note;
    acquireNote = changeNote = -1;
    acquireHistory = acquireTime = changeHistory = changeTime = 0;
    lockRemaining = samplesFor (lockSeconds);
    stepHoldTime = stepCooldown = timeOnNote = hysteresisRemaining = 0;
    smootherReady = false;
    smoothedCents = 0.0f;
    historyWrite = historyCount = 0;
    centsAnchor = centsRelativeTo (frequency, note);

    if (fast)
        spectralCheckRemaining = samplesFor (0.07);
}

// With three values this is the true median: a=3, b=1, c=2 gives max(1, min(3, 2)) = 2. With two
// it is the larger, and with one it is that value.
float TunerEngine::medianOfRecentCents() const noexcept
{
    // element n/2 of the sorted last n = min (count, 3) values
    const auto size = (int) centsHistory.size();
    // age 0 is the newest entry, found one slot behind historyWrite and wrapped around the array.
    const auto recent = [this, size] (int age) { return centsHistory[(size_t) ((historyWrite - 1 - age + size) % size)]; };

    if (historyCount >= 3)
    {
        const auto a = recent (0), b = recent (1), c = recent (2);
        return std::max (std::min (a, b), std::min (std::max (a, b), c));
    }

    return historyCount == 2 ? std::max (recent (0), recent (1)) : recent (0);
}

void TunerEngine::publishNoDetection (float confidence, float level, bool fast) noexcept
{
    const auto holdLength = fast ? samplesFor (0.03) : normalHoldLength;

    TunerReading reading;
    reading.confidence = confidence;

    // While the hold runs, the last reading is repeated with its confidence falling linearly. At
    // 48 kHz in normal mode the first missed hop leaves 2256 of 2640 samples, so confidence is
    // scaled by about 0.855.
    if (currentNote >= 0 && holdRemaining > 0)
    {
        // the last note fades out over the hold
        holdRemaining = std::max (0, holdRemaining - hopSize);
        reading = lastReading;
        reading.confidence = holdLength > 0 ? juce::jlimit (0.0f, 1.0f, lastReading.confidence * (float) holdRemaining / (float) holdLength) : 0.0f;
    }

    reading.level = level;
    reading.timeSeconds = nowSeconds();

    noDetectionTime += hopSize;
    stepHoldTime = stepCooldown = timeOnNote = hysteresisRemaining = 0;
    changeNote = -1;
    changeHistory = changeTime = 0;

    // At 48 kHz 0.2 s is exactly 25 hops. From then on the note is forgotten and an invalid,
    // zeroed reading is published, with the level kept.
    if (reached (noDetectionTime, forgetAfterNoDetectionSeconds))
    {
        currentNote = acquireNote = -1;
        historyCount = holdRemaining = acquireHistory = acquireTime = lockRemaining = 0;
        lastReading = {};

        reading.valid = false;
        reading.frequencyHz = reading.cents = reading.confidence = 0.0f;
        reading.midiNote = 0;
    }

    publish (reading);
    shiftWindow();
}

void TunerEngine::publish (const TunerReading& reading) noexcept
{
    if (result != nullptr)
        result->publish (reading);
}

// Keeps windowSize - hopSize samples of overlap. When the next window would not fit in the
// eight-window buffers, the overlap is copied back to the start of all four buffers together, so
// their offsets stay in step: at 2560 and 384 this happens after 47 hops.
void TunerEngine::shiftWindow() noexcept
{
    // With no overlap possible, the next window starts empty.
    if (hopSize >= windowSize)
    {
        windowStart = analysisFill = conditionedFill = 0;
        return;
    }

    windowStart += hopSize;
    analysisFill = conditionedFill = windowSize - hopSize;

    if (windowStart + windowSize > (int) analysisBuffer.size())
    {
        for (auto* buffer : { &analysisBuffer, &work, &bandWide, &bandNarrow })
            std::copy (buffer->begin() + windowStart, buffer->begin() + windowStart + analysisFill, buffer->begin());
        windowStart = 0;
    }
}

//==============================================================================
float TunerEngine::computeRms (const float* samples, int count) noexcept
{
    // A count below 2 divides by 1, so an empty range never divides by zero.
    return (float) std::sqrt (SquareSums::plain (samples, count) / (count < 2 ? 1 : count));
}

namespace
{
/** Removes the low-level part of the window around zero, which suppresses the weaker harmonics. */
void clipAroundZero (const float* samples, float* clipped, int count, float baseRatio, float crestRatio, float maxRatio, float floor) noexcept
{
    const auto rms = TunerEngine::computeRms (samples, count);
    // Magnitudes order as their bit patterns do; a NaN, which sorts last, leaves the rms NaN anyway.
    std::int32_t peakBits = 0;
    for (int i = 0; i < count; ++i)
    {
        std::int32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        peakBits = std::max (peakBits, bits & 0x7fffffff);
    }
    float peak;
    std::memcpy (&peak, &peakBits, sizeof (peak));

    const auto crest = juce::jlimit (0.0f, 1.0f, (peak / (rms + 1.0e-9f) - 1.5f) * 0.5f);
    const auto ratio = juce::jlimit (baseRatio, maxRatio, baseRatio + crestRatio * crest);
    const auto c = std::max (ratio * rms, floor);

    Lanes::forEachBatchAtBuildWidth (count, [&]<typename T> (int i) {
        const auto x = Lanes::load<T> (samples + i);
        Lanes::store (clipped + i, Lanes::select (x < -c, x + c, Lanes::select (x > c, x - c, Lanes::splat<T> (0.0f))));
    });
}
} // namespace

void TunerEngine::centreClip (const float* samples, float* clipped, int count) noexcept
{
    clipAroundZero (samples, clipped, count, 0.12f, 0.06f, 0.18f, 2.0e-5f);
}

void TunerEngine::centreClipGentle (const float* samples, float* clipped, int count) noexcept
{
    clipAroundZero (samples, clipped, count, 0.05f, 0.03f, 0.08f, 1.0e-5f);
}

TunerEngine::PitchEstimate TunerEngine::estimatePitchYin (const float* x, int count, float rate, float highestHz, bool lagDependentThreshold, bool wideCandidates) noexcept
{
    // The lag range runs from the highest frequency down to 41 Hz, capped at half the window: at
    // 48 kHz and 3000 Hz that is lags 16 to 1170.
    const auto minLag = (int) std::floor (rate / highestHz);
    const auto maxLag = (int) std::floor (rate / 41.0f);
    const auto tauMax = maxLag < minLag + 2 ? minLag + 2 : std::min (maxLag, count / 2);

    if (tauMax < 3)
        return {};

    auto threshold = 0.10f;
    if (lagDependentThreshold)
        threshold = minLag <= 23 ? 0.15f : (minLag <= 29 ? 0.14f : (minLag <= 39 ? 0.12f : 0.10f));

    search.setWindow (x, count, rate, tauMax);
    // Searching stops two lags short of tauMax so the parabola always has both neighbours; a
    // negative result means no dip passed the threshold.
    const auto e = search.find (std::max (2, minLag), tauMax - 2, threshold);
    if (e < 0)
        return {};

    // Parabolic interpolation gives a fractional period. The frequency is rate / period, and the
    // confidence is 1 minus the normalised difference at the chosen lag.
    auto period = (float) e + Parabola::vertexOffset (search.normalised (e - 1), search.normalised (e), search.normalised (e + 1));
    auto best = search.normalised (e);

    if (wideCandidates)
    {
        // Checks lags at a third, a half, double and triple the found one. A candidate replaces
        // the period only by beating it by 0.04 in normalised difference.
        for (const auto lag : { e / 3, e / 2, 2 * e, 3 * e })
            refinePeriodCandidate (lag, tauMax, period, best);
    }
    else
    {
        refinePeriodCandidate (std::min (tauMax, 2 * e), tauMax, period, best);
        refinePeriodCandidate (std::max (1, e / 2), tauMax, period, best);
    }

    return { rate / period, juce::jlimit (0.0f, 1.0f, 1.0f - best) };
}

void TunerEngine::refinePeriodCandidate (int lag, int tauMax, float& period, float& best) noexcept
{
    // mayBeBelow is a cheap pre-check before the exact normalised value is read.
    if (lag < 1 || lag + 1 > tauMax || ! search.mayBeBelow (lag, best - 0.04f))
        return;

    if (! (search.normalised (lag) + 0.04f < best))
        return;

    // Clamping to tauMax - 2 keeps a + 1 inside the computed lags.
    const auto a = std::min (tauMax - 2, lag);
    period = (float) a + Parabola::vertexOffset (search.normalised (a - 1), search.normalised (a), search.normalised (a + 1));
    best = search.normalised (a);
}

TunerEngine::PitchEstimate TunerEngine::estimatePitchSpectral (const float* x, int count, float rate, float harmonicCeilingHz, float highestFundamentalHz, float highestResultHz) noexcept
{
    const auto fftSize = spectrum.getSize();
    if (fftSize <= 0)
        return {};

    const auto binHz = rate / (float) fftSize;
    if (! (binHz > 0.0f))
        return {};

    const auto half = fftSize / 2;
    // At 48 kHz with 4096 points a bin is about 11.72 Hz, so the fundamentals scored span bins 6
    // to 44 for a 520 Hz top.
    const auto kMin = std::max (3, (int) std::ceil (70.0f / binHz));
    const auto kTop = (int) std::floor (highestFundamentalHz / binHz);
    const auto kMax = kTop >= kMin + 4 ? std::min (half - 1, kTop) : kMin + 4;

    if (kMax <= kMin || kMax + 1 > half)
        return {};

    auto* const windowed = spectrum.input();
    const auto used = std::min ({ fftSize, count, (int) hannWindow.size() });
    for (int i = 0; i < used; ++i)
        windowed[i] = hannWindow[(size_t) i] * x[i];
    std::fill (windowed + used, windowed + fftSize, 0.0f);

    // the scores read the bins up to the fourth harmonic of the highest one
    const auto* const magnitude = spectrum.transform (std::min (4 * kMax, half - 1));

    auto highest = -1.0e9f, runnerUp = -1.0e9f;
    auto bestBin = -1;

    for (int k = kMin; k <= kMax; ++k)
    {
        // Each score is the log magnitude plus those of harmonics 2 to 4, each weighted 1/h and
        // divided by the total weight. The harmonics stop at the ceiling or at half the transform.
        auto score = std::log (magnitude[k] + 1.0e-8f);
        auto weight = 1.0f;

        for (int h = 2; h <= 4; ++h)
        {
            if (h * k >= half || (float) (h * k) * binHz > harmonicCeilingHz)
                break;

            score += std::log (magnitude[h * k] + 1.0e-8f) / (float) h;
            weight += 1.0f / (float) h;
        }

        score /= weight;
        spectralScores[(size_t) k] = score;

        if (bestBin < 0 || score > highest)
        {
            runnerUp = std::max (runnerUp, highest);
            highest = score;
            bestBin = k;
        }
        else
        {
            runnerUp = std::max (runnerUp, score);
        }
    }

    // A peak on the edge of the scored range is rejected, since the interpolation needs scores on
    // both sides from this call.
    if (bestBin <= kMin || bestBin >= kMax)
        return {};

    const auto& s = spectralScores;
    const auto below = s[(size_t) bestBin - 1], at = s[(size_t) bestBin], above = s[(size_t) bestBin + 1];
    const auto frequency = ((float) bestBin + Parabola::vertexOffset (below, at, above)) * binHz;

    if (frequency < 70.0f || frequency > highestResultHz)
        return {};

    // Confidence mixes how far the peak stands above its neighbours (full at 0.55) with its lead
    // over the runner-up (full at 0.3), weighted 0.6 and 0.4.
    const auto peakness = juce::jlimit (0.0f, 1.0f, std::max (at - 0.5f * (below + above), 0.0f) / 0.55f);
    const auto margin = juce::jlimit (0.0f, 1.0f, std::max (highest - runnerUp, 0.0f) / 0.3f);
    return { frequency, juce::jlimit (0.0f, 1.0f, 0.6f * peakness + 0.4f * margin) };
}
