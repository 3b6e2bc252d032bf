#include "GaldrenAudioProcessor.h"

#include "ParameterLayout.h"
#include "editor/GaldrenAudioProcessorEditor.h"

GaldrenAudioProcessor::GaldrenAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, "GaldrenParameters", createParameterLayout())
{
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            valueTreeState.addParameterListener (ranged->getParameterID(), this);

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
}

void GaldrenAudioProcessor::releaseResources()
{
    preparedSampleRate = 0.0;
}

void GaldrenAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (preparedSampleRate <= 0.0)
    {
        buffer.clear();
        return;
    }

    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.copyFrom (channel, 0, buffer, 0, 0, buffer.getNumSamples());
}

double GaldrenAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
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

void GaldrenAudioProcessor::parameterChanged (const juce::String&, float) {}

void GaldrenAudioProcessor::handleAsyncUpdate() {}

void GaldrenAudioProcessor::timerCallback() {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GaldrenAudioProcessor();
}
