#include "SettingsFile.h"

#include "AtomicFileWriter.h"
#include "GuardedXml.h"
#include "LockBeside.h"
#include "SmallFileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <numeric>
#include <vector>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
constexpr const char* rootTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";

const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";
const juce::String footer = "</PROPERTIES>\n";

// The form of a value that holds XML, as PropertySet::setValue writes an element; each VALUE is
// written in it too, on a line of its own, so that its size is known before the file is written.
const auto xmlValueFormat = juce::XmlElement::TextFormat().singleLine().withoutHeader();

/** The element of one value in the file. */
juce::XmlElement valueElement (const juce::String& key, const juce::String& value)
{
    juce::XmlElement element (valueTag);
    element.setAttribute (nameAttribute, key);

    // Only XML that reads back as the same text goes in as an element ("<a/> and more" would not).
    auto xml = value.startsWithChar ('<') ? GuardedXml::parse (value) : nullptr;

    if (xml != nullptr && xml->toString (xmlValueFormat) == value)
        element.addChildElement (xml.release());
    else
        element.setAttribute (valueAttribute, value);

    return element;
}

/** Writes the line of one value: two spaces, the element, a line break. */
void writeValueLine (juce::OutputStream& out, const juce::String& key, const juce::String& value)
{
    out << "  ";
    valueElement (key, value).writeTo (out, xmlValueFormat);
    out << "\n";
}

/** Counts what is written to it, so that a line's size is known without holding its text. */
class ByteCounter : public juce::OutputStream
{
public:
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return count; }

    bool write (const void*, size_t numBytes) override
    {
        count += (juce::int64) numBytes;
        return true;
    }

private:
    juce::int64 count = 0;
};

juce::int64 lineBytes (const juce::String& key, const juce::String& value)
{
    ByteCounter counter;
    writeValueLine (counter, key, value);
    return counter.getPosition();
}

juce::String quotedList (const juce::StringArray& keys)
{
    juce::StringArray quoted;

    for (const auto& key : keys)
        quoted.add ("\"" + key + "\"");

    return quoted.joinIntoString (", ");
}
} // namespace

SettingsFile::SettingsFile (const juce::File& fileToUse, int savingDelayMs)
    : file (fileToUse), savingDelay (savingDelayMs)
{
    if (! file.exists())
        return;

    // A save replaces the file whole: what is read needs no lock.
    const auto stamp = stampOf (file);
    auto values = read (file);

    if (values.has_value() && stampOf (file) == stamp)
        onDiskStamp = stamp;

    if (! values.has_value())
    {
        // Put aside only under the lock: another program may be saving a readable file now.
        const LockBeside putting (file, lockWaitMs);

        if (putting.state() == LockBeside::State::busy)
        {
            mayWrite = false;
            problem = "The settings file \"" + file.getFileName() + "\" could not be read while another program was holding it, so the first-run settings are in use and settings will not be saved.";
            return;
        }

        values = read (file);

        if (! values.has_value())
        {
            setAside();
            return;
        }
    }

    getAllProperties().addMap (*values);
    lastSynced = *values;
    onDisk = std::move (*values);
}

SettingsFile::~SettingsFile()
{
    if (changeUntried)
        saveIfNeeded();
}

std::optional<SettingsFile::Values> SettingsFile::read (const juce::File& source)
{
    std::unique_ptr<juce::XmlElement> xml;
    {
        juce::String text;
        {
            const auto bytes = SmallFileReader::read (source, maxFileBytes);

            if (! bytes.has_value())
                return std::nullopt;

            text = bytes->toString();
        }

        xml = GuardedXml::parse (text);
    }

    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return std::nullopt;

    Values values;

    for (auto* element : xml->getChildWithTagNameIterator (valueTag))
    {
        const auto name = element->getStringAttribute (nameAttribute);

        if (name.isEmpty())
            continue;

        values[name] = element->getFirstChildElement() != nullptr
                           ? element->getFirstChildElement()->toString (xmlValueFormat)
                           : element->getStringAttribute (valueAttribute);
    }

    return values;
}

juce::MemoryBlock SettingsFile::toText (const Values& values, juce::StringArray& leftOut)
{
    // Measured first, then written: a value's escaped text may be many times its length.
    std::vector<std::pair<Values::const_iterator, juce::int64>> lines;
    lines.reserve (values.size());
    auto total = (juce::int64) (header.getNumBytesAsUTF8() + footer.getNumBytesAsUTF8());

    for (auto entry = values.begin(); entry != values.end(); ++entry)
    {
        lines.emplace_back (entry, lineBytes (entry->first, entry->second));
        total += lines.back().second;
    }

    if (total > maxFileBytes)
    {
        std::vector<size_t> largestFirst (lines.size());
        std::iota (largestFirst.begin(), largestFirst.end(), size_t { 0 });
        std::stable_sort (largestFirst.begin(), largestFirst.end(), [&lines] (size_t a, size_t b) { return lines[a].second > lines[b].second; });

        for (const auto index : largestFirst)
        {
            if (total <= maxFileBytes)
                break;

            total -= lines[index].second;
            lines[index].second = -1;
            leftOut.add (lines[index].first->first);
        }
    }

    juce::MemoryBlock text;
    {
        juce::MemoryOutputStream out (text, false);
        out.preallocate ((size_t) total);
        out << header;

        for (const auto& [entry, bytes] : lines)
            if (bytes >= 0)
                writeValueLine (out, entry->first, entry->second);

        out << footer;
    }
    return text;
}

void SettingsFile::setAside()
{
    auto aside = file.getSiblingFile (file.getFileName() + ".unreadable");

    if (aside.exists() || aside.isSymbolicLink())
        aside = file.getSiblingFile (file.getFileName() + ".unreadable-" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d-%H%M%S"));

    // rename() moves whatever the name holds (a folder, a FIFO) without opening it.
    mayWrite = ! aside.exists() && std::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0;

    problem = "The settings file \"" + file.getFileName() + "\" could not be read, so the first-run settings are in use. ";
    problem << (mayWrite ? "The file was kept as \"" + aside.getFileName() + "\"."
                         : juce::String ("The file was left as it is, and settings will not be saved."));
}

std::optional<SettingsFile::Stamp> SettingsFile::stampOf (const juce::File& source)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (source);
    return std::nullopt;
#else
    struct stat info {};

    if (::stat (source.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;

    return Stamp { (juce::int64) info.st_dev, (juce::int64) info.st_ino, (juce::int64) info.st_size,
                   (juce::int64) info.st_mtim.tv_sec, (juce::int64) info.st_mtim.tv_nsec,
                   (juce::int64) info.st_ctim.tv_sec, (juce::int64) info.st_ctim.tv_nsec };
#endif
}

SettingsFile::Values SettingsFile::currentValues()
{
    const juce::ScopedLock held (getLock());
    const auto& all = getAllProperties();
    Values values;

    for (int i = 0; i < all.size(); ++i)
        values.emplace (all.getAllKeys()[i], all.getAllValues()[i]);

    return values;
}

juce::String SettingsFile::save()
{
    stopTimer();
    changeUntried = false;

    if (! mayWrite)
        return problem;

    file.getParentDirectory().createDirectory();
    // Another program may have written the file since: its keys stay as it left them. The lock
    // keeps any other from writing between this read and the rename.
    const LockBeside saving (file, lockWaitMs);

    switch (saving.state())
    {
        case LockBeside::State::held:
        case LockBeside::State::unsupported:
            break;
        case LockBeside::State::busy:
            return "Another program is holding the settings file \"" + file.getFileName() + "\" and did not let go within "
                   + juce::String (lockWaitMs / 1000) + " seconds, so the settings were not saved.";
        case LockBeside::State::failed:
            // A folder that takes no new file (read-only, full) takes no lock file either: that is the reason.
            switch (saving.errorNumber())
            {
                case EROFS:
                case EACCES:
                case EPERM:
                case ENOSPC:
                    return AtomicFileWriter::reasonFor (saving.errorNumber());
                default:
                    return "The settings file \"" + file.getFileName() + "\" could not be locked against other programs saving it at the same time, so it was left as it is.";
            }
    }

    auto merged = onDiskStamp.has_value() && stampOf (file) == onDiskStamp ? std::optional<Values> (onDisk)
                  : file.exists()                                       ? read (file)
                                                                        : std::optional<Values> (Values());

    if (! merged.has_value())
        return "The settings file \"" + file.getFileName() + "\" could not be read, so it was left as it is.";

    const auto mine = currentValues();

    for (const auto& entry : lastSynced)
        if (mine.count (entry.first) == 0)
            merged->erase (entry.first);

    for (const auto& [key, value] : mine)
        if (const auto synced = lastSynced.find (key); synced == lastSynced.end() || synced->second != value)
            (*merged)[key] = value;

    juce::StringArray leftOut;
    const auto result = AtomicFileWriter::write (file, toText (*merged, leftOut));

    if (! result.wasWritten())
        return result.reason;

    // A value left out counts as not saved: the next save tries it again.
    lastSynced = mine;

    for (const auto& key : leftOut)
    {
        lastSynced.erase (key);
        merged->erase (key);
    }

    onDisk = std::move (*merged);
    onDiskStamp = stampOf (file);

    needsWriting = ! leftOut.isEmpty();

    if (leftOut.isEmpty())
        return {};

    return "The settings file \"" + file.getFileName() + "\" was saved without the values of " + quotedList (leftOut)
           + ": with them it would be larger than " + juce::String (maxFileBytes / (1024 * 1024)) + " MB, more than GALDREN reads back.";
}

juce::String SettingsFile::saveIfNeeded()
{
    return needsWriting ? save() : juce::String();
}

void SettingsFile::propertyChanged()
{
    needsWriting = true;
    changeUntried = true;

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
    if (const auto reason = save(); reason.isNotEmpty() && onSaveFailed != nullptr)
        onSaveFailed (reason);
}
