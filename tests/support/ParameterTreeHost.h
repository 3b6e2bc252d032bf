/*
 * Wraps an AudioProcessorValueTreeState in an AudioProcessor that processes nothing, has no
 * editor, MIDI or programs and saves no state, so tests can build and drive a parameter tree from
 * any layout. The tree is public, and set writes raw values straight into it.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A bare processor that owns a parameter tree built from any layout, for tests that need a
    tree without the plug-in around it. */
class ParameterTreeHost : public juce::AudioProcessor
{
public:
    /* The tree gets no undo manager, and stateType names its ValueTree, "GaldrenParameters" unless
       the test gives another. */
    explicit ParameterTreeHost (juce::AudioProcessorValueTreeState::ParameterLayout layout, const juce::Identifier& stateType = "GaldrenParameters")
        : tree (*this, nullptr, stateType, std::move (layout))
    {
    }

    /* Stores a raw, unnormalised value into the tree's atomic for that id; a plain atomic store
       sends nothing to listeners or to the host. */
    void set (const char* id, float rawValue) { tree.getRawParameterValue (id)->store (rawValue); }

    const juce::String getName() const override { return "ParameterTreeHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    /* Saving and loading state do nothing, so this processor never carries the tree's values
       across a save and reload. */
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};
