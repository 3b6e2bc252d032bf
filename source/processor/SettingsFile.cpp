/*
 * Backs a JUCE PropertySet with an XML file made of PROPERTIES and VALUE elements. The constructor
 * loads the file; each change marks the set dirty and saves it either at once or after a timer,
 * and the destructor saves anything still pending. A save re-reads the file and applies only the
 * keys this object added, changed or removed since lastSynced, so keys written by another program
 * survive. An unreadable file is renamed aside; if that rename fails, every save is refused and
 * returns the stored problem text.
 */
#include "SettingsFile.h"

#include "AtomicFileWriter.h"
#include "GuardedXml.h"
#include "SmallFileReader.h"

#include <cstdio>

namespace
{
constexpr const char* rootTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";
} // namespace

SettingsFile::SettingsFile (const juce::File& fileToUse, int savingDelayMs)
    : file (fileToUse), savingDelay (savingDelayMs)
{
    if (! file.exists())
        return;

    if (const auto values = read (file))
    {
        getAllProperties().addArray (*values);
        // lastSynced records what the file held, so the first save knows which keys this object
        // changed.
        lastSynced = *values;
    }
    else
    {
        setAside();
    }
}

SettingsFile::~SettingsFile()
{
    saveIfNeeded();
}

std::optional<juce::StringPairArray> SettingsFile::read (const juce::File& source)
{
    const auto bytes = SmallFileReader::read (source, maxFileBytes);

    if (! bytes.has_value())
        return std::nullopt;

    const auto xml = GuardedXml::parse (bytes->toString());

    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return std::nullopt;

    juce::StringPairArray values;

    for (auto* element : xml->getChildWithTagNameIterator (valueTag))
    {
        const auto name = element->getStringAttribute (nameAttribute);

        if (name.isEmpty())
            continue;

        // A value stored as a child element is turned back into single-line XML text without a
        // header; otherwise the value comes from the val attribute.
        const auto value = element->getFirstChildElement() != nullptr
                               ? element->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                               : element->getStringAttribute (valueAttribute);

        // Values holding XML are parsed again when they are asked for.
        if (GuardedXml::hasDeclaration (value.toRawUTF8(), value.getNumBytesAsUTF8()))
            return std::nullopt;

        values.set (name, value);
    }

    return values;
}

juce::String SettingsFile::toText (const juce::StringPairArray& values)
{
    juce::XmlElement document (rootTag);

    for (int i = 0; i < values.size(); ++i)
    {
        auto* element = document.createNewChildElement (valueTag);
        element->setAttribute (nameAttribute, values.getAllKeys()[i]);

        // Any value that parses as XML is written as a child element rather than an attribute, and
        // read turns it back into single-line text.
        if (auto xml = GuardedXml::parse (values.getAllValues()[i]))
            element->addChildElement (xml.release());
        else
            element->setAttribute (valueAttribute, values.getAllValues()[i]);
    }

    return document.toString();
}

void SettingsFile::setAside()
{
    auto aside = file.getSiblingFile (file.getFileName() + ".unreadable");

    // If an earlier .unreadable copy or link already holds that name, a timestamped name is tried
    // instead.
    if (aside.exists() || aside.isSymbolicLink())
        aside = file.getSiblingFile (file.getFileName() + ".unreadable-" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d-%H%M%S"));

    // rename() moves whatever the name holds (a folder, a FIFO) without opening it.
    mayWrite = ! aside.exists() && std::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0;

    // mayWrite is false when even the timestamped name is taken or the rename failed, and the
    // message then says that settings will not be saved.
    problem = "The settings file \"" + file.getFileName() + "\" could not be read, so the first-run settings are in use. ";
    problem << (mayWrite ? "The file was kept as \"" + aside.getFileName() + "\"."
                         : juce::String ("The file was left as it is, and settings will not be saved."));
}

juce::String SettingsFile::save()
{
    // Stopping the timer first means a pending delayed save does not run again after this one.
    stopTimer();

    if (! mayWrite)
        return problem;

    // Another program may have written the file since: its keys stay as it left them.
    auto merged = file.exists() ? read (file) : std::optional<juce::StringPairArray> (juce::StringPairArray());

    // A file that exists but no longer reads is never overwritten.
    if (! merged.has_value())
        return "The settings file \"" + file.getFileName() + "\" could not be read, so it was left as it is.";

    juce::StringPairArray mine;
    {
        const juce::ScopedLock held (getLock());
        // The properties are copied under the set's lock, so the merge works on one consistent
        // copy.
        mine = getAllProperties();
    }

    // Example: lastSynced {a=1,b=2}, mine {a=1,c=3}, file {a=9,b=2,d=4}. b is removed and c is
    // set. a stays 9 because this object never changed it, and d is kept, giving {a=9,c=3,d=4}.
    for (const auto& key : lastSynced.getAllKeys())
        if (! mine.containsKey (key))
            merged->remove (juce::StringRef (key));

    for (const auto& key : mine.getAllKeys())
        if (! lastSynced.containsKey (key) || lastSynced[key] != mine[key])
            merged->set (key, mine[key]);

    file.getParentDirectory().createDirectory();
    const auto result = AtomicFileWriter::write (file, toText (*merged));

    // After a failed write, lastSynced and needsWriting stay as they were, so the next change or
    // the destructor tries again.
    if (! result.wasWritten())
        return result.reason;

    lastSynced = mine;
    needsWriting = false;
    return {};
}

juce::String SettingsFile::saveIfNeeded()
{
    return needsWriting ? save() : juce::String();
}

void SettingsFile::propertyChanged()
{
    needsWriting = true;

    // A delay of 0 saves on every change, and a positive delay gathers changes into one timed
    // save. A negative delay leaves saving to explicit calls and the destructor.
    if (savingDelay == 0)
        saveAfterChange();
    else if (savingDelay > 0)
        startTimer (savingDelay);
}

void SettingsFile::timerCallback()
{
    saveAfterChange();
}

void SettingsFile::saveAfterChange()
{
    // Only failures reach onSaveFailed. The destructor's save goes through saveIfNeeded, and its
    // result is dropped.
    if (const auto reason = save(); reason.isNotEmpty() && onSaveFailed != nullptr)
        onSaveFailed (reason);
}
