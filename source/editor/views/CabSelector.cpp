#include "editor/views/CabSelector.h"

CabSelector::CabSelector (GaldrenAudioProcessor& p, const juce::String& id, const juce::String& captionText)
    : processor (p), parameterId (id), caption (captionText)
{
}

CabSelector::~CabSelector() = default;
