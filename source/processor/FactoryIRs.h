#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One factory cabinet impulse response: WAV bytes inside the embedded resources. */
struct FactoryIR
{
    const void* data = nullptr;
    int size = 0;
    juce::String name; // file name without its extension, as the editor shows it
    int cabNumber = 0; // sort key
};

/** The embedded WAV resources that pass isValidFactoryWav, sorted by cabNumber and then by name
    in natural order. A position in this list, counted from 1, is a cab index parameter value.
    Built once on first use from any thread; read-only afterwards, so the audio thread may read it. */
const std::vector<FactoryIR>& getFactoryIRs();

int getFactoryIRCount();

/** The sort number of an impulse response file: "Hux Cab 12.wav" gives 12 (at least 1); any name
    not of that form gives the largest int. */
int cabNumberFromResourceName (const juce::String& sourceFileName);

/** Whether a block holds a WAV file a cab slot can load: RIFF/WAVE, a PCM or float "fmt " chunk
    with 1 or 2 channels at 8000 to 384000 Hz and 16, 24 or 32 bits, and a non-empty "data" chunk,
    with every chunk inside the block (odd-sized chunks are followed by a pad byte). */
bool isValidFactoryWav (const void* data, juce::int64 size);
