#pragma once

#include "dsp/reverb/LiteReverbSettings.h"
#include "dsp/reverb/ReverbSteps.h"
#include "dsp/shared/LinearRamp.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

/** Coefficient a of the one-pole low-pass y += a (x - y) for a cutoff in Hz (20..20000),
    limited to 0.001..0.999. */
float onePoleCoefficient (float cutoffHz, float sampleRate) noexcept;

/** The algorithmic reverb of the rack: dry plus reverberated audio, in place, on two channels
    or one.

    A DC-blocked, driven input is predelayed, band-limited and diffused by three allpasses into
    one recirculating loop (two-band damping and decay gains, soft clip, three loop allpasses of
    which two are modulated); the loop is read at four output taps and four short "season" taps,
    a second recirculating line lengthens the tail, a 100 ms line gives five early reflections,
    and a mid/side stage with a small side allpass network, width, tone, aperture and tanh gives
    the wet signal. Every setting change glides over 20 ms.

    Every stored state passes through flush(), which relies on strict IEEE single precision
    (no fast-math, no contraction). prepare() allocates; setSettings(), clear() and the process
    calls do not. Audio thread after prepare; prepare and clear must not overlap processing.
*/
class LiteReverbCore
{
public:
    LiteReverbCore();

    /** Sizes the lines for this rate and starts silent, as a new core given the settings it
        holds and prepared at this rate, whatever it played before. */
    void prepare (double newSampleRate);

    /** Copies the block, redraws the layout jitter if the quantised seed changed, retargets; the
        same block again changes nothing. */
    void setSettings (const LiteReverbSettings& newSettings) noexcept;

    /** The block setSettings() copies into; a caller may fill it and then call
        applyLayoutSeed() and updateTargets() itself. */
    LiteReverbSettings& getSettings() noexcept { return settings; }

    void applyLayoutSeed (float previousSeed) noexcept;
    void updateTargets() noexcept;

    /** Silences the lines and filters without reallocating. */
    void clear() noexcept;

    /** Silent, with the default settings, every ramp where a new core prepared at this rate
        has it: what follows sounds as on a new core. Without reallocating. */
    void restart() noexcept;

    /** While settling, every ramp stands at its target and takes each new target at once, as
        after a long silence. */
    void setSettling (bool shouldSettle) noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept;
    void processMono (float* buffer, int numSamples) noexcept;

private:
    struct DelayLine
    {
        std::vector<float> samples;
        int size = 0;
        int writeIndex = 0;

        void resize (int newSize);
        void clear() noexcept;
        // Defined here so the per-sample loops inline them.
        void write (float x) noexcept
        {
            samples[static_cast<size_t> (writeIndex)] = x;
            if (++writeIndex >= size)
                writeIndex = 0;
        }

        /** Linear interpolation, delay limited to 1 .. size - 3. */
        float read (float delay) const noexcept { return readAt (writeIndex, delay); }

        /** read() as it was when the write index stood at writeAt. */
        float readAt (int writeAt, float delay) const noexcept
        {
            // The position lies within one turn of the line (or on its end, after rounding), so
            // one correction each way places it, and its whole part is its floor.
            const auto sizeF = static_cast<float> (size);
            auto p = static_cast<float> (writeAt) - limitDelay (delay);
            if (p < 0.0f)
                p += sizeF;
            if (p >= sizeF)
                p -= sizeF;

            const auto i = static_cast<int> (p);
            const auto f = p - static_cast<float> (i);
            const auto a = samples[static_cast<size_t> (i)];
            const auto b = samples[i + 1 < size ? static_cast<size_t> (i + 1) : 0];
            return a + (b - a) * f;
        }

        float limitDelay (float delay) const noexcept { return delay < 1.0f ? 1.0f : std::min (static_cast<float> (size - 3), delay); }

        /** out[i] = sanitize (readAt (w, delays[i])) for i < n, several at a time, with w the write
            index writeAt + i wrapped once into the line (n is at most the line's size). */
        void readRun (int writeAt, const float* delays, float* out, int n) const noexcept;
        /** readRun() at each tap's delays into its out, the write positions worked out once for all. */
        template <size_t Taps>
        void readRuns (int writeAt, const std::array<const float*, Taps>& delays, const std::array<float*, Taps>& out, int n) const noexcept;
        /** readRuns over the whole batches of Width; the samples done. */
        template <int Width, size_t Taps>
        int readBatches (int writeAt, const std::array<const float*, Taps>& delays, const std::array<float*, Taps>& out, int n) const noexcept;
        /** readAt's interpolation at positions p within the line, sanitized, a batch at a time. */
        template <typename Batch>
        Batch interpolate (Batch p) const noexcept;
        /** The write positions from writeAt on, a batch of them, wrapped once into the line. */
        template <int Width>
        Lanes::Ints<Width> writePositions (int writeAt) const noexcept;
        /** Positions within one turn of the line (or on its end) placed within it, as readAt() does. */
        template <typename Batch>
        Batch placed (Batch p) const noexcept;
        int wrapped (int index) const noexcept { return index >= size ? index - size : index; }

        /** write() of each of the n values in turn. */
        void writeRun (const float* values, int n) noexcept;
    };

    struct Allpass
    {
        DelayLine line;
        float delaySamples = 1.0f;
        float coefficient = 0.7f;
    };

    struct DcBlocker
    {
        float x1 = 0.0f, y1 = 0.0f;
    };

    enum RampIndex
    {
        dryGainRamp,
        wetGainRamp,
        upperGainRamp,
        lowerGainRamp,
        dampingBaseRamp,
        predelayRamp,
        widthRamp,
        attackRamp,
        earlyDiffusionRamp,
        lateDiffusionRamp,
        modRateRamp,
        modDepthRamp,
        bassXoverRamp,
        inputToneRamp,
        tailToneRamp,
        voicingRamp,
        earlyMixRamp,
        hadamardRamp,
        outputPolarityRamp,
        sideToneRamp,
        outputToneRamp,
        apertureRamp,
        inputDriveRamp,
        decayShapeRamp,
        tailSendRamp,
        tailMixRamp,
        tailFeedbackRamp,
        loopLengthRamp,
        tapRamp0,
        earlyTapRamp0 = tapRamp0 + 4,
        seasonTapRamp0 = earlyTapRamp0 + 5,
        tailLengthRamp0 = seasonTapRamp0 + 4,
        tapGainRamp0 = tailLengthRamp0 + 3,
        seasonTapGainRamp0 = tapGainRamp0 + 4,
        numRamps = seasonTapGainRamp0 + 4
    };

    using RampValues = std::array<float, numRamps>;

    /** The ramps still gliding at the start of a block; the others hold their value all block. */
    struct MovingRamps
    {
        std::array<size_t, numRamps> index; // the first count are set
        size_t count = 0;
    };

    /** A block is processed in runs of up to runLength samples, one stage after another. */
    static constexpr int runLength = 32;

    /** Each ramp's value repeated over a run. */
    using RampSeries = std::array<std::array<float, runLength>, numRamps>;

    /** The ramp values of one run: the still ones once, the gliding ones per sample. */
    struct Run
    {
        RampValues base; // beginBlock() sets each; a gliding ramp's is its value before the block
        MovingRamps moving;
        const RampSeries* held = nullptr; // base as series, while no ramp glides
        std::array<std::array<float, runLength>, numRamps> values; // [gliding ramp][sample]
        int length = 0;

        /** Puts sample i's values of the gliding ramps into v. */
        void at (int i, RampValues& v) const noexcept
        {
            for (size_t j = 0; j < moving.count; ++j)
                v[moving.index[j]] = values[j][static_cast<size_t> (i)];
        }
    };

    /** One read of a delay line per sample of a run, at the delay one ramp gives. When every
        position it reads was written before the run began, the whole run is read ahead at once;
        otherwise each sample reads in its turn. */
    struct RunTap
    {
        std::array<float, runLength> values;
        bool ahead = false;
    };

    /** The reads runLoop() makes of the loop and tail lines and of the allpasses in them. */
    struct LoopTaps
    {
        RunTap loop, tailIn, tailOut1, tailOut2;
        std::array<RunTap, 4> season;
        std::array<RunTap, 3> loopAllpass;
        std::array<RunTap, 2> tailAllpass;
    };

    /** What runLoop() writes into the loop and tail lines and their allpasses while every read of
        the run is taken ahead: no read of the run sees these samples, so the lines take them when
        the run is over. */
    struct LoopWrites
    {
        enum Line
        {
            loopAllpass0,
            tailAllpass0 = loopAllpass0 + 3,
            loop = tailAllpass0 + 2,
            tail,
            numLines
        };

        std::array<std::array<float, runLength>, numLines> values;
    };

    /** The loop's filter and allpass coefficients over a run: worked out once while the ramps
        they follow hold, per sample while one glides. */
    struct LoopCoefficients
    {
        std::array<float, runLength> damping, bass, loopAllpass1, loopAllpass2;
        float loopAllpass0 = 0.0f, tailAllpass0 = 0.0f, tailAllpass1 = 0.0f;
    };

    /** The modulation of one run, per sample. */
    struct Modulation
    {
        std::array<float, runLength> lfo1, lfo2, lfo3, random;
    };

    /** The season taps' reads, each times its gain. */
    struct LoopReads
    {
        float s1, s2, s3, s4;
    };

    struct LoopOutputs
    {
        float seasonL, B, u1, u2;
    };

    /** The loop's reads and outputs over a run, for the output mix. */
    struct LoopRun
    {
        std::array<float, runLength> s1, s2, s3, s4, seasonL, B;
        // The tail's outputs: its taps' reads ahead, or tailInTurn, where the loop in turn puts them.
        const float* u1 = nullptr;
        const float* u2 = nullptr;
        std::array<std::array<float, runLength>, 2> tailInTurn;
    };

    /** The loop's output taps; the mono mix reads two of them. */
    using OutputTaps = std::array<RunTap*, 4>;

    /** What the loop takes in at a sample, before the damping filters. */
    template <typename T>
    struct LoopInput
    {
        T seasonL, B, z;
    };

    static int quantiseSeed (float seed) noexcept;
    float layoutJitter (int id, float amount) const noexcept;
    void drawLayoutJitter() noexcept;
    void setLengthTarget (LinearRamp& ramp, float length) noexcept;
    float msToSamples (float ms) const noexcept;

    /** The ramps' values for a block; once no ramp glides, the same as the block before until the
        targets or the ramps change. */
    void beginBlock (Run& run, const std::array<bool, numRamps>& advanced) noexcept;
    /** Steps the gliding ramps over the run's samples. */
    void beginRun (Run& run, int length) noexcept;

    // The stages of a run, in order; each takes what the ones before it left in the arrays.
    void modulate (const Run& run, float* lfo1, float* lfo2, float* lfo3, float* random) noexcept;
    /** DC block, drive, predelay, bandwidth and the input allpasses; records the early line's
        write index after the run's first sample. */
    void diffuseInput (const Run& run, const float* input, float* diffused, int& earlyWriteAt) noexcept;
    void earlyReflectionsStereo (const Run& run, int earlyWriteAt, const float* lfo3, float* earlyLeft, float* earlyRight) noexcept;
    void loopStereo (const Run& run, const float* diffused, const Modulation& m, const float* earlyLeft, const float* earlyRight,
                     float* mid, float* side, float* seasonLeft, float* seasonRight) noexcept;
    /** Side network, tone and output mix; side is used as scratch. */
    void outputStereo (const Run& run, const float* lfo3, const float* mid, float* side, const float* seasonLeft,
                       const float* seasonRight, float* left, float* right) noexcept;
    /** outputStereo()'s mix of the side network's output into the wet and dry signals, a batch of
        Width samples at a time between its filters. */
    template <int Width>
    void mixOutput (const Run& run, const float* mid, const float* s1, const float* a3, const float* seasonLeft, const float* seasonRight, float* left,
                    float* right) noexcept;

    /** The ramp's value at each sample of the run where it glides, nullptr where it holds run.base's. */
    static const float* glidingSeries (const Run& run, size_t ramp) noexcept;
    /** The ramp's value at each sample of the run. */
    static const float* rampSeries (const Run& run, size_t ramp, std::array<float, runLength>& scratch) noexcept;
    /** Reads the run ahead if it can; writesFirst is 1 where the line takes this sample's write before
        the read. */
    static void prepareTap (RunTap& tap, const DelayLine& line, const float* delays, int length, int writesFirst) noexcept;
    /** prepareTap() of taps on one line, each at its ramp's delays; those that read ahead are read
        in one pass when all of them do. */
    template <size_t Taps>
    static void prepareTaps (const std::array<RunTap*, Taps>& taps, const DelayLine& line, const Run& run, const std::array<size_t, Taps>& tapRamps,
                             int writesFirst) noexcept;
    /** Whether every read of the run lies before the run's first write; a steady run's delays are
        all the first one. */
    static bool readsAhead (const DelayLine& line, const float* delays, int length, int writesFirst, bool steady) noexcept;
    /** Sample i's read: the value read ahead, or the line read now at the delay worked out now. */
    template <typename Delay>
    static float loopTapValue (const RunTap& tap, const DelayLine& line, int i, Delay&& delay) noexcept
    {
        if (! tap.ahead)
            return ReverbSteps::sanitize (line.read (delay()));

        return tap.values[static_cast<size_t> (i)];
    }
    /** Input allpass k's coefficient at this early diffusion. */
    float inputAllpassCoefficient (size_t k, float diffusion) const noexcept;
    /** Returns true when every tap of the run reads ahead. */
    bool prepareLoopTaps (LoopTaps& taps, const Run& run, const Modulation& m) const noexcept;
    /** The coefficients over the first runSamples samples of the run. */
    void prepareLoopCoefficients (LoopCoefficients& coefficients, const Run& run, int runSamples) const noexcept;

    LoopReads readLoop (const RampValues& v, const LoopTaps& taps, int i) const noexcept;
    /** One sample of the loop, each read and write in its turn. */
    LoopOutputs runLoop (const RampValues& v, const LoopReads& reads, const LoopTaps& taps, const LoopCoefficients& coefficients, int i,
                         float diffused, float lfo1, float lfo2, float random) noexcept;
    /** runLoop() over the whole run when every tap reads ahead: the steps between the filters a
        batch of samples at a time, the filters' recurrences sample by sample, and the lines take
        the run's writes at its end. */
    template <int Width>
    void runLoopAhead (const Run& run, const LoopTaps& taps, const LoopCoefficients& coefficients, const float* diffused, LoopRun& out) noexcept;
    /** runLoop() sample by sample over the run; the output taps that do not read ahead are read
        in their turn too, into their values. */
    void runLoopInTurn (const Run& run, const LoopTaps& taps, const LoopCoefficients& coefficients, const float* diffused, const Modulation& m,
                        const OutputTaps& outputTaps, LoopRun& out) noexcept;
    /** The loop over the run: ahead when allAhead, otherwise in turn. */
    void runLoopOver (const Run& run, bool allAhead, const LoopTaps& taps, const float* diffused, const Modulation& m, const OutputTaps& outputTaps,
                      LoopRun& out) noexcept;
    void finishLoopRun (const LoopWrites& writes, int length) noexcept;

    // The steps of the loop between its filters, for one sample or a batch.
    template <typename T>
    LoopInput<T> loopInput (T o, T s1, T s2, T s3, T s4, T shape) const noexcept;
    /** The damped loop signal, band gains applied, with the diffused input. */
    template <typename T>
    static T dampedSum (T h, T l, T upperGain, T lowerGain, T diffused) noexcept;
    template <typename T>
    static T tailInput (T n, T tailDamped, T send, T feedback) noexcept;
    /** loopStereo()'s mix of the loop's taps and outputs with the early reflections, a batch of
        Width samples at a time. */
    template <int Width>
    void mixStereo (const Run& run, const std::array<RunTap, 4>& outputTaps, const LoopRun& loop, const float* earlyLeft, const float* earlyRight,
                    float* mid, float* side, float* seasonLeft, float* seasonRight) const noexcept;

    // The input comes sanitized: a sanitized or soft-clipped stage output, a delay-line read, or
    // a value passed through sanitize() where it is made. flush() keeps -8 .. 8 within -8 .. 8.
    static float dcBlock (DcBlocker& state, float x) noexcept;
    /** The coefficient lies within 0 .. 0.999 (every caller's does). */
    static float onePole (float& state, float input, float coefficient) noexcept;
    static float processAllpass (Allpass& allpass, float input, float coefficient) noexcept;
    /** A run through an allpass whose delay the modulation moves (mods[i] times depth), in place;
        the input comes sanitized. */
    static void processModulatedAllpassRun (Allpass& allpass, float* x, const float* mods, float depth, float coefficient, int numSamples) noexcept;
    static float modulatedDelay (const Allpass& allpass, float mod, float depth) noexcept;
    template <typename T>
    struct AllpassStep
    {
        T out, written;
    };
    /** The allpass step after its line has been read: its output and what its line takes. The
        input x and the read z come sanitized (every caller's are: each is a stage's sanitized or
        soft-clipped output), and sanitize() changes nothing it has already sanitized. */
    template <typename T>
    static AllpassStep<T> allpassStep (T x, T z, T coefficient) noexcept;
    static float allpassWithRead (Allpass& allpass, float input, float z, float coefficient) noexcept;
    /** processAllpass over a run of samples in place, with a coefficient per sample or one for all. */
    static void processAllpassRun (Allpass& allpass, float* x, const float* coefficients, int numSamples) noexcept;
    static void processAllpassRun (Allpass& allpass, float* x, float coefficient, int numSamples) noexcept;
    static void runAllpass (Allpass& allpass, float* x, int numSamples, const float* coefficients, bool perSample) noexcept;
    /** runAllpass over the whole batches of Width, with a delay longer than Width; the samples done. */
    template <int Width>
    static int allpassBatches (Allpass& allpass, float delay, float* x, int numSamples, const float* coefficients, bool perSample) noexcept;
    static float scaledCoefficient (const Allpass& allpass, float scale) noexcept;
    /** The wet samples held to -8 .. 8 (non-finite ones to 0) and through tanh, in place. */
    static void saturateWet (float* x, int numSamples) noexcept;

    /** Silent, every ramp at the targets the settings have at the construction rate, retargeted
        for this rate: as a new core given these settings and prepared, whatever came before. */
    void startAfresh() noexcept;
    /** The ramps' steps, the layout jitter, the lines cleared and the targets for the settings,
        at newSampleRate. */
    void startAt (double newSampleRate) noexcept;

    static constexpr double constructionRate = 44100.0;

    LiteReverbSettings settings;
    double sampleRate = constructionRate;

    float bandwidthBase = 0.8f;
    float loopSamples = 8192.0f;
    std::array<float, 4> tapSamples { 2459.0f, 5501.0f, 3880.0f, 6650.0f };
    std::array<float, 4> seasonTapSamples { 1319.0f, 2100.0f, 880.0f, 1450.0f };
    float loopAp1ModSamples = 0.0f, loopAp3ModSamples = 0.0f, sideModApModSamples = 0.0f, earlyModApModSamples = 0.0f;
    std::array<float, 5> earlyTapSamples { 83.0f, 181.0f, 307.0f, 379.0f, 520.0f };
    std::array<float, 5> earlyGain { 0.56f, 0.38f, 0.27f, 0.21f, 0.14f };
    float earlyPolarityGain = -0.3f;
    float seasonGain1 = 0.12f, seasonGain2 = 0.07f;
    float seasonPolarityGain = -0.25f;
    float sideApScale = 1.0f, sideAp2Scale = 1.0f;
    float sideToneCoef = 0.1f, outputToneCoef = 0.1f, apertureCoef = 0.1f;
    std::array<float, 3> tailDelaySamples { 4096.0f, 3200.0f, 4800.0f };
    float tailModSamples = 2.0f;
    float tailDampingCoef = 0.12f;
    float tailAp1Scale = 1.0f, tailAp2Scale = 1.0f;

    // Largest |coefficient| per input and loop allpass.
    std::array<float, 3> inputAllpassLimit { 0.999f, 0.999f, 0.999f }, loopAllpassLimit { 0.999f, 0.999f, 0.999f };

    std::array<float, 4> tapJitter { 1.0f, 1.0f, 1.0f, 1.0f };
    std::array<float, 5> earlyTapJitter { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    std::array<float, 4> seasonTapJitter { 1.0f, 1.0f, 1.0f, 1.0f };
    float sign1 = 1.0f, sign2 = -1.0f, sign3 = 1.0f, sign4 = 1.0f;

    float phase1 = 0.0f, phase2 = 0.23f;
    float randomValue = 0.0f, randomTarget = 0.0f;
    int32_t randomCounter = 0, randomPeriod = 4096;

    std::array<LinearRamp, numRamps> ramps;
    bool targetsInitialised = false;
    // What beginBlock() found for the table heldFor while no ramp glided; nullptr when that may
    // have changed since.
    RampValues heldValues {};
    RampSeries heldSeries {};
    LoopCoefficients heldLoopCoefficients {}; // over a whole run
    std::array<float, 3> heldInputAllpassCoefficients {};
    const std::array<bool, numRamps>* heldFor = nullptr;

    DcBlocker inputDc;
    DelayLine predelayLine, earlyLine;
    float bandwidthState = 0.0f;
    std::array<Allpass, 3> inputAllpasses;
    Allpass earlyModAllpass;
    DelayLine loopLine;
    float dampingState = 0.0f, bassState = 0.0f;
    DcBlocker loopDc;
    DelayLine tailLine;
    float tailDampingState = 0.0f;
    DcBlocker tailDc;
    std::array<Allpass, 3> loopAllpasses;
    std::array<Allpass, 2> tailAllpasses;
    Allpass sideAllpass, sideAllpass2, sideModAllpass;
    float sideToneState = 0.0f;
    std::array<float, 2> outputToneState {}, apertureState {};
};
