#pragma once

#include <juce_core/juce_core.h>

/** The impulse-response files that one choice in the file chooser stands for. */
struct ChosenIrFiles
{
    juce::StringArray paths;    // ".wav", ".aif" and ".aiff" files (any case), each once, in the order found
    juce::String preferredPath; // the one file chosen on its own, else empty
};

/** Turns what the user chose into candidate files: a folder stands for every file beneath it,
    subfolders included; a single file stands for the files beside it in its folder. Hidden files
    and names starting with "." are left out, and so is anything beyond maxChosenFiles candidates.

    The folder walk follows symbolic links but enters each real folder once, however it is spelled,
    and looks at no more than maxWalkEntries entries in all, so that links pointing back up the
    tree end it instead of looping. Reads only the folder tree, never the files; message thread.
*/
ChosenIrFiles collectChosenIrFiles (const juce::Array<juce::File>& chosen);

constexpr int maxChosenFiles = 1000;
constexpr int maxWalkEntries = 20000;

/** Whether the path ends in ".wav", ".aif" or ".aiff" after its last separator, in any case. */
bool hasIrFileExtension (const juce::String& path);
