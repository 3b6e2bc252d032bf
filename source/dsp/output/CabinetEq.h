#pragma once

#include "dsp/shared/Biquad.h"
#include "dsp/shared/PreciseBiquad.h"
#include "dsp/shared/Crossfade.h"
#include "dsp/shared/FixedGrid.h"
#include "dsp/shared/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

/** The cabinet EQ after the amp chains: a high-pass, eight peaking bands and a low-pass.

    Every setting glides over 23 ms; coefficients are redesigned at most once per 64 samples, on
    a grid counted from prepare, and only when a value has moved past its threshold or its glide
    has ended (then for the target itself, as if it had been set before playing). While bypassed the filters keep running on a
    copy, so switching in starts from settled states and never steps. Channel 0 has the same
    filters in every layout, so a change of layout goes on where it was; channel 1 joining it
    takes its state (alignSecondChannel).

    Settings are read through parameter pointers (null means the default), so a change lands
    at the next 64-sample sub-block; the owner's dirty flag asks for a redesign of whatever
    moved (after a state change). Audio thread, apart from prepare/release.
*/
class CabinetEq
{
public:
    static constexpr int numBands = 8;

    CabinetEq() noexcept;

    struct ParameterSource
    {
        const std::atomic<float>* highPassHz = nullptr;
        const std::atomic<float>* lowPassHz = nullptr;
        std::array<const std::atomic<float>*, numBands> bandDb {};
        std::atomic<bool>* dirty = nullptr;
    };

    void setParameterSource (const ParameterSource& source) noexcept { parameters = source; }

    /** Sizes the dry copy, clears the filters, sets the ramps to the current values and designs. */
    void prepare (double sampleRate, int maximumBlockSize, bool enabled);

    /** Clears the filter states; coefficients, ramps and design state stay. */
    void release() noexcept;

    /** Target of the in/out crossfade: false bypasses the EQ. */
    void setEnabled (bool enabled) noexcept { mix.setTargetValue (enabled ? 1.0f : 0.0f); }

    /** Advances the ramps by numSamples and redesigns what moved (everything when forced). */
    void update (int numSamples, bool force) noexcept;

    /** Gives channel 1's filters the state of channel 0's, for a second channel that joins a first
        one running on its own: the two then play alike. */
    void alignSecondChannel() noexcept { channelSets[1] = channelSets[0]; }

    /** Processes channel 0 (and 1 when numChannels is 2) of the buffer in place. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels) noexcept;

    /** The designed coefficients of a band, for inspection. */
    const BiquadCoefficients& getBandCoefficients (int band) const noexcept { return channelSets[0].getBandCoefficients ((size_t) band); }
    const BiquadCoefficients& getLowPassCoefficients() const noexcept { return channelSets[0].lowPass.getCoefficients(); }
    const BiquadCoefficients& getHighPassCoefficients() const noexcept { return channelSets[0].highPass.getCoefficients(); }

    /** Q of a band at a gain in dB: interpolated from 0 dB towards the boost or cut end. */
    static float bandQ (int band, float gainDb) noexcept;
    static float bandFrequency (int band) noexcept;

private:
    // The high-pass (down to 20 Hz) and the bands up to 250 Hz run in double: in single
    // precision their rounding would come back as a noise (PreciseBiquad).
    static constexpr size_t numPreciseBands = 3;

    struct FilterSet
    {
        PreciseBiquad highPass;
        std::array<PreciseBiquad, numPreciseBands> lowBands;
        std::array<Biquad, numBands - numPreciseBands> bands; // the bands above those
        Biquad lowPass;

        void setBandCoefficients (size_t band, const BiquadCoefficients& c) noexcept;
        const BiquadCoefficients& getBandCoefficients (size_t band) const noexcept;
        void process (float* samples, int numSamples) noexcept;
        void reset() noexcept;
    };

    struct Settings
    {
        float highPassHz, lowPassHz;
        std::array<float, numBands> bandDb;
    };

    Settings readSettings() const noexcept;
    void resetRamps (double sampleRate, const Settings& settings) noexcept;
    void design (int numSamples, bool force) noexcept;
    void processPiece (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels) noexcept;
    void runKernel (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels) noexcept;
    void skipRamps (int numSamples) noexcept;

    template <typename Fn>
    void forEachSet (Fn&& fn)
    {
        fn (channelSets[0]);
        fn (channelSets[1]);
    }

    ParameterSource parameters;
    std::array<FilterSet, 2> channelSets; // channel 0 in every layout, channel 1 in the two-channel one

    std::array<LinearRamp, numBands> bandRamps;
    LinearRamp highPassRamp, lowPassRamp, mix;

    double preparedSampleRate = 0.0;
    double designedSampleRate = 0.0;
    float designedHighPass = -1.0f, designedLowPass = -1.0f;
    bool designsSettled = false; // every filter is designed for its ramp's target
    FixedGrid<64> grid; // where the sub-blocks end
    std::array<float, numBands> seenBandValue, designedBandGain;

    juce::AudioBuffer<float> dryCopy;
};
