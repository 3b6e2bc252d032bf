#pragma once

#include "processor/EmbeddedResources.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Installs the factory presets embedded in the program into the preset folders: "Factory" and
    "Gal" are brought back to the embedded bytes on every start (a file that already holds them is
    not written again), other folders only gain files they lack, and stray copies of factory
    presets are moved to their folder. "Factory/Default.hux" is only written when missing: the
    processor rewrites it from its parameters' defaults right after. A file that differs from
    the embedded preset is never moved, so a user's own preset that shares a factory name is never
    carried into a folder that the next install overwrites. "Factory" and "Gal" are the
    program's: a link in them is replaced by the preset, never written through, and never moved,
    and a link standing for one of them is replaced by a folder.

    Message thread (the processor's first tick). File errors are silent: the next start tries again.
*/
struct FactoryPresetInstaller
{
    /** One embedded ".hux" resource. */
    using EmbeddedPreset = EmbeddedResource;

    /** Where one factory preset goes. */
    struct PlanEntry
    {
        juce::String relativeName;
        juce::String fileName;
        juce::String category;
    };

    /** Embedded resources whose source file name ends with ".hux", sorted by that name (natural order). */
    static std::vector<EmbeddedPreset> listEmbeddedPresets();

    /** True when data holds a state block (or plain XML) whose root tag is expectedTag (ignoring case). */
    static bool isValidEmbeddedPreset (const char* data, int size, const juce::String& expectedTag);

    /** The valid embedded presets with their folders, sorted by folder and file name, without duplicates. */
    static std::vector<PlanEntry> listFactoryPresets (const juce::String& expectedTag);

    static void installEmbeddedPresets (const juce::File& root, const juce::String& expectedTag, const std::vector<PlanEntry>& plan);

    /** Moves copies of factory presets found in the root or in folders other than their own (and
        "User") into their folder, when that folder lacks the file and the copy's bytes equal the
        embedded preset. */
    static void relocateMisplacedPresets (const juce::File& root, const std::vector<PlanEntry>& plan);

    /** Replaces the file with the bytes, whole or not at all, unless it already holds exactly
        them, so that a start that changes nothing writes nothing. False when a needed write
        failed; the file then keeps its old bytes. For the program's own folders: a link there
        is replaced by the file, and what it leads to keeps its bytes. */
    static bool writeIfDifferent (const juce::File& file, const void* data, size_t size);
};
