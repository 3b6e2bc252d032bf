#pragma once

#include <juce_core/juce_core.h>

/** The files of a take in the recordings folder: "GALDREN Rec n DI.wav" and "GALDREN Rec n Amp.wav". */
namespace juce::galdren_standalone::recordingFiles
{
File getTakeFile (const File& folder, int takeNumber, bool dryInput);

/** The smallest take number, from 1, for which no entry of either name exists (a folder of that
    name counts too); -1 when there is none. */
int findFreeRecordingNumber (const File& folder);

struct Claim
{
    int takeNumber = -1; // -1: no free number
    File dryInput, amp;  // both created empty and owned by this claim
    String error;        // text for a file that could not be created
};

/** Creates both files of the first free take from `firstNumber` on, each by exclusive creation,
    so that another program recording into the same folder can never share a take. A number whose
    file appears meanwhile is skipped. */
Claim claimTakeFiles (const File& folder, int firstNumber);

/** Makes the folder with its missing parents; 0 when it is a folder then, else the errno of the
    first level that could not be made. */
int createFolder (const File& folder);

/** The samples a finished take file holds by its header; -1 when it is missing or not a WAV file. */
int64 readTakeLength (const File& file);
} // namespace juce::galdren_standalone::recordingFiles
