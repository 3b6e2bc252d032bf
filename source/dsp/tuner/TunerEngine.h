#pragma once

#include "InputConditioner.h"
#include "MagnitudeSpectrum.h"
#include "PeriodSearch.h"
#include "TunerFifo.h"
#include "TunerReading.h"
#include "TunerResult.h"

#include <juce_core/juce_core.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The tuner's analysis: pulls windows of the guitar input from a TunerFifo, estimates their pitch,
    holds the note with hysteresis, smooths the cents and publishes readings into a TunerResult,
    one reading per hop (384 samples of a 2560-sample window).

    It runs on its own thread ("TunerEngine") while the tuner is open; runPass() is one turn of
    that thread's loop and can be driven directly. The fast mode and the reference pitch may be set
    from another thread; everything else belongs to the thread (or to the caller of runPass while
    the thread is stopped). Destroying the engine waits for its thread to finish. */
class TunerEngine : public juce::Thread,
                    private juce::Thread::Listener
{
public:
    /** (0, 0) means no pitch was found. */
    struct PitchEstimate
    {
        float frequencyHz = 0.0f;
        float confidence = 0.0f;
    };

    enum class Pass
    {
        idle,     // the queue was empty
        filling,  // took samples, the window is not full yet
        analysed, // analysed a window and published a reading
    };

    TunerEngine (TunerFifo* fifo, TunerResult* result);
    ~TunerEngine() override;

    /** Sizes everything for the sample rate and clears all state. Call before the thread starts. */
    void prepare (double sampleRate);

    /** Clears the note tracking; applied at the start of the next pass, so it is safe to call
        while the thread runs. Fast mode and reference pitch stay. */
    void resetTrackingState() noexcept;

    void setFastMode (bool shouldBeFast) noexcept { fastMode.store (shouldBeFast); }
    bool isFastMode() const noexcept { return fastMode.load(); }

    /** A4 in Hz, clamped to 390..470; a non-finite value is ignored. */
    void setReferencePitch (float hz) noexcept;
    float getReferencePitch() const noexcept { return referencePitch.load(); }

    /** One turn of the thread's loop. */
    Pass runPass() noexcept;

    void run() override;

    //==============================================================================
    // Pitch estimators. They only use the engine's scratch space.
    static float computeRms (const float* samples, int count) noexcept;
    /** In place, or into `clipped` (count samples). */
    static void centreClip (float* samples, int count) noexcept { centreClip (samples, samples, count); }
    static void centreClip (const float* samples, float* clipped, int count) noexcept;
    static void centreClipGentle (float* samples, int count) noexcept { centreClipGentle (samples, samples, count); }
    static void centreClipGentle (const float* samples, float* clipped, int count) noexcept;

    PitchEstimate estimatePitchYin (const float* samples, int count, float sampleRate, float highestHz, bool lagDependentThreshold, bool wideCandidates) noexcept;
    PitchEstimate estimatePitchSpectral (const float* samples, int count, float sampleRate, float harmonicCeilingHz, float highestFundamentalHz, float highestResultHz) noexcept;

private:
    struct Times
    {
        double acquire, change, step, onNote, cooldown, stepThresholdCents;
    };

    void exitSignalSent() override { notify(); }

    void clearTrackingState() noexcept;
    void analyseWindow() noexcept;
    void condition() noexcept;
    PitchEstimate estimate (bool fast) noexcept;
    void lockOnto (int note, float frequency, double lockSeconds, bool fast) noexcept;
    float centsRelativeTo (float frequency, int note) const noexcept;
    float medianOfRecentCents() const noexcept;
    void publishNoDetection (float confidence, float level, bool fast) noexcept;
    void publish (const TunerReading& reading) noexcept;
    void shiftWindow() noexcept;
    int samplesFor (double seconds) const noexcept;
    bool reached (int samples, double seconds) const noexcept;
    static Times timesFor (bool fast, float frequency) noexcept;

    void refinePeriodCandidate (int lag, int tauMax, float& period, float& best) noexcept;

    TunerFifo* fifo;
    TunerResult* result;

    double sampleRate = 44100.0;
    int windowSize = 2048;
    int hopSize = 256;

    InputConditioner conditioner; // DC blocker, high-pass, then the wide and the narrow low-pass

    bool smootherReady = false;
    float smoothedCents = 0.0f;
    float alphaNormalQuick = 0.0f, alphaNormalSteady = 0.0f, alphaFastQuick = 0.0f, alphaFastSteady = 0.0f;
    float centsAnchor = 0.0f;

    PeriodSearch search;
    MagnitudeSpectrum spectrum; // of the smallest power of two that holds the window
    std::vector<float> spectralScores, hannWindow;

    int spectralCheckRemaining = 0;
    int noDetectionTime = 0;
    int normalHoldLength = 0;
    int holdRemaining = 0;
    TunerReading lastReading;

    // The window is windowSize samples from windowStart; it moves on by a hop at each analysis.
    std::vector<float> analysisBuffer;
    int windowStart = 0;
    int analysisFill = 0;
    // analysisBuffer after the DC blocker and high-pass, and after each low-pass; the first
    // conditionedFill samples of each window are up to date
    std::vector<float> work, bandWide, bandNarrow;
    int conditionedFill = 0;
    std::vector<float> clipped;
    int lowLevelTime = 0;

    std::atomic<float> referencePitch { 440.0f };
    std::atomic<bool> fastMode { true };
    std::atomic<bool> trackingResetPending { false };

    int currentNote = -1;
    int acquireNote = -1, acquireHistory = 0, acquireTime = 0;
    int changeNote = -1, changeHistory = 0, changeTime = 0;
    int lockRemaining = 0;
    int stepHoldTime = 0;
    int stepCooldown = 0;
    int timeOnNote = 0;
    int hysteresisRemaining = 0;

    std::array<float, 5> centsHistory {};
    int historyWrite = 0, historyCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerEngine)
};
