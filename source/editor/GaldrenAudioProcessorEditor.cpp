#include "GaldrenAudioProcessorEditor.h"

#include "editor/MasterKnobLookAndFeel.h"
#include "editor/PresetBarLNF.h"
#include "editor/views/CabView.h"
#include "processor/GaldrenAudioProcessor.h"

GaldrenAudioProcessorEditor::GaldrenAudioProcessorEditor (GaldrenAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      presetBarLnf (std::make_unique<PresetBarLNF>()),
      masterKnobLnf (std::make_unique<MasterKnobLookAndFeel>())
{
    setSize (992, 720);
    startTimer (16);
}

GaldrenAudioProcessorEditor::~GaldrenAudioProcessorEditor()
{
    stopTimer();
    cabView.reset(); // before the look-and-feels it may use
}

void GaldrenAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15171a));
}

void GaldrenAudioProcessorEditor::timerCallback()
{
}
