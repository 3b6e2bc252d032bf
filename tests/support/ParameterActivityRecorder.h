/*
 * Counts, per parameter id, the value changes and the gesture begins and ends that an
 * AudioProcessor reports to its listeners, plus totals across all parameters, so tests can check
 * what a host would receive. The constructor registers the recorder as a listener and the
 * destructor removes it, so the recorder must not outlive its processor. clear starts a fresh
 * count, and of, the totals and gesturesBalanced read it back.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

/** Listens to a processor as a host does and counts, per parameter id, the value writes that
    reach the host and the change gestures begun and ended. Message thread only. */
class ParameterActivityRecorder : private juce::AudioProcessorListener
{
public:
    explicit ParameterActivityRecorder (juce::AudioProcessor& p) : processor (p)
    {
        processor.addListener (this);
    }

    ~ParameterActivityRecorder() override { processor.removeListener (this); }

    struct Counts
    {
        int writes = 0, gestureBegins = 0, gestureEnds = 0;

        bool operator== (const Counts& other) const noexcept
        {
            return writes == other.writes && gestureBegins == other.gestureBegins && gestureEnds == other.gestureEnds;
        }
    };

    /* An id never reported reads as all zeros, and reading it adds no entry to the map. */
    Counts of (const juce::String& id) const
    {
        const auto found = counts.find (id);
        return found != counts.end() ? found->second : Counts {};
    }

    int totalWrites() const noexcept { return total.writes; }
    int totalGestureBegins() const noexcept { return total.gestureBegins; }

    /** True when every parameter's gestures are closed: as many ends as begins. */
    bool gesturesBalanced() const
    {
        /* With nothing recorded there is nothing unbalanced, so an empty recorder passes. */
        for (const auto& [id, c] : counts)
            if (c.gestureBegins != c.gestureEnds)
                return false;
        return true;
    }

    void clear()
    {
        counts.clear();
        /* Resets the totals as well as the per-id counts, so later checks see only the events
           after this call. */
        total = {};
    }

private:
    /* A parameter not derived from AudioProcessorParameterWithID is keyed by its index as text:
       index 3 becomes "3". */
    juce::String idOf (int parameterIndex) const
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[parameterIndex]))
            return withId->paramID;
        return juce::String (parameterIndex);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        /* The map's operator[] creates a zeroed entry the first time an id is reported. */
        ++counts[idOf (index)].writes;
        ++total.writes;
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++counts[idOf (index)].gestureBegins;
        ++total.gestureBegins;
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ++counts[idOf (index)].gestureEnds;
        ++total.gestureEnds;
    }

    /* Processor-wide changes are ignored: only per-parameter events are counted. */
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    std::map<juce::String, Counts> counts;
    Counts total;
};
