#pragma once

#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"

#include <map>

/** Plain values of the parameters that a state saves, by id. */
inline std::map<juce::String, float> savedParameterValues (GaldrenAudioProcessor& processor)
{
    std::map<juce::String, float> values;

    for (auto* base : processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base))
            if (! ParameterIds::isDeveloperParameter (parameter->getParameterID()))
                values[parameter->getParameterID()] = parameter->convertFrom0to1 (parameter->getValue());

    return values;
}

/** Moves every saved parameter away from its default (switches flip). */
inline void moveEverySavedParameter (GaldrenAudioProcessor& processor)
{
    for (auto* base : processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base))
            if (! ParameterIds::isDeveloperParameter (parameter->getParameterID()))
                parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.8f : 0.2f);
}

inline void setPlainValue (GaldrenAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float plainValue (GaldrenAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

inline juce::MemoryBlock saveState (GaldrenAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restoreState (GaldrenAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

/** Bytes in the framework's binary state form ("VC2!", length, bytes, NUL), byte for byte as given. */
inline juce::MemoryBlock stateBlockOf (const juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) bytes.getSize());
    out << bytes;
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** XML text in the framework's binary state form, byte for byte as given. */
inline juce::MemoryBlock stateBlockOf (const juce::String& text)
{
    return stateBlockOf (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}
