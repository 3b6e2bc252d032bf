#pragma once

/** The flat block of values that tunes LiteReverbCore.

    Most fields mirror the developer reverb parameters; decay is the normalised decay amount,
    predelayMs the core's own predelay, and tap3Ms, tap4Ms, sideAp2*, sideModAp*, earlyTap5Ms and
    earlyGainE are fixed. Times in ms unless named otherwise. The core clamps every field where it
    reads it, so any float is safe. These defaults are the core's own, not the parameter defaults.
*/
struct LiteReverbSettings
{
    float decay = 0.68f;
    float damping = 0.3f;
    float wet = 1.0f;
    float dry = 0.0f;
    float predelayMs = 22.0f;
    float width = 1.8f;
    float attack = 0.5f;
    float earlyDiffusion = 0.72f;
    float lateDiffusion = 1.0f;
    float modRate = 0.23f;
    float modDepth = 0.6f;
    float bassMult = 1.6f;
    float bassXover = 0.34f;
    float inputTone = 0.62f;
    float tailTone = 0.54f;
    float voicing = 0.5f;
    float layoutSeed = 1.0f;
    float decayMinSeconds = 0.1f;
    float decayMidSeconds = 3.0f;
    float decayMaxSeconds = 10.0f;
    float feedbackFloor = 0.0f;
    float feedbackCeiling = 0.85f;
    float bandwidth = 0.8f;
    float inputAp1Ms = 3.15f;
    float inputAp1Gain = 0.74f;
    float inputAp2Ms = 5.55f;
    float inputAp2Gain = 0.71f;
    float inputAp3Ms = 8.25f;
    float inputAp3Gain = 0.62f;
    float loopMs = 57.0f;
    float tapLMs = 57.0f;
    float tapRMs = 127.0f;
    float tap3Ms = 88.0f;
    float tap4Ms = 151.0f;
    float loopAp1Ms = 36.5f;
    float loopAp1Gain = -0.67f;
    float loopAp2Ms = 30.0f;
    float loopAp2Gain = 0.56f;
    float loopAp3Ms = 73.0f;
    float loopAp3Gain = -0.3f;
    float lfoDepthMs = 1.5f; // not read by the core: the two fields below derive from it
    float loopAp1ModDepthMs = 1.0556f;
    float loopAp3ModDepthMs = 0.6667f;
    float sideApMs = 2.25f;
    float sideApGain = 0.44f;
    float sideAp2Ms = 1.2f;
    float sideAp2Gain = 0.31f;
    float sideModApMs = 4.1f;
    float sideModApGain = 0.27f;
    float earlyTap1Ms = 1.75f;
    float earlyTap2Ms = 3.95f;
    float earlyTap3Ms = 6.4f;
    float earlyTap4Ms = 8.9f;
    float earlyTap5Ms = 12.4f;
    float earlyMix = 0.24f;
    float earlyGainA = 0.56f;
    float earlyGainB = 0.38f;
    float earlyGainC = 0.27f;
    float earlyGainD = 0.21f;
    float earlyGainE = 0.14f;
    float earlyPolarity = -0.3f;
    float seasonTapMs = 29.0f;
    float seasonTap2Ms = 47.5f;
    float seasonMix = 0.12f;
    float seasonMix2 = 0.07f;
    float seasonPolarity = -0.25f;
    float hadamardFlavor = 1.0f;
    float outputPolarity = 0.08f;
    float sideTone = 0.15f;
    float outputTone = 0.1f;
    float aperture = 1.0f;
    float inputDrive = 1.3f;
    float tailExtSend = 0.9f;
    float tailExtMix = 0.34f;
    float tailExtRt60 = 10.0f;
    float tailExtDamping = 0.18f;
    float tailExtDelayMs = 230.0f;
    float tailExtDiffusion = 1.0f;
};

static_assert (sizeof (LiteReverbSettings) == 78 * sizeof (float), "the settings block is 78 floats");
