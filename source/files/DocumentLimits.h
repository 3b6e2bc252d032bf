#pragma once

#include <juce_core/juce_core.h>

/** The size and shape limits of every kind of document that the program reads from outside, in
    one place. Each is far beyond what the program writes itself, and each is checked before
    anything large is allocated; a document beyond a limit is refused whole (the program keeps
    what it had). Within them, every document is read in time and memory linear in its size
    (bench/documents measures each reader over a table of shapes at its cap), and what the
    program writes back stays within them, so that it always reads back.

    - Every XML text (host state, preset, settings file, Editor.settings, XML kept in a setting)
      is parsed by GuardedXml: no document type declaration, nesting at most xmlMaxDepth, at most
      xmlMaxNodes elements, attributes and text pieces, at most xmlMaxAttributeNames distinct
      attribute names. The patched parser holds these numbers
      (source/juce-patches/xml-refuses-declarations-and-deep-nesting.patch); its test checks
      that the two agree.
    - A host state: the binary XML container of at most stateBlockBytes. It restores only the
      parameters, the user IR element, the preset document and the tuner switch; anything else
      in it is dropped, so the program saves back only its own document.
    - A preset file (".hux", same form as a host state): at most presetFileBytes.
    - A settings file (GALDREN.settings, Editor.settings): at most settingsFileBytes. A save
      that would make it larger leaves out the largest values until it fits, and says which.
    - A file path kept in a state or preset (a user IR, the preset's own): at most pathBytes;
      a longer one names no file and is dropped.
    - The clean text of a preset that a host state carries: at most cleanSnapshotBytes; a
      longer one is not taken, and the sound restored counts as the preset's clean state.
    - A user IR file and its metadata: see UserIrFileLimits (UserIrFileLoader.h): a regular
      WAV or AIFF file of at most 3 MiB and 3 s, at most 512 files and 256 MiB per load.
*/
struct DocumentLimits
{
    static constexpr int xmlMaxDepth = 64;
    static constexpr int xmlMaxNodes = 131072;
    static constexpr int xmlMaxAttributeNames = 4096;

    static constexpr int stateBlockBytes = 4 * 1024 * 1024;
    static constexpr juce::int64 presetFileBytes = 1024 * 1024;
    static constexpr juce::int64 settingsFileBytes = 16 * 1024 * 1024;
    static constexpr int pathBytes = 4096;
    static constexpr int cleanSnapshotBytes = 512 * 1024;
};
