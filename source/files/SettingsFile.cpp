#include "SettingsFile.h"

#include "AtomicFileWriter.h"
#include "GuardedXml.h"
#include "SmallFileReader.h"

#include <cerrno>
#include <cstdio>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
constexpr const char* rootTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";

// The form of a value that holds XML, as PropertySet::setValue writes an element.
const auto xmlValueFormat = juce::XmlElement::TextFormat().singleLine().withoutHeader();

/** An exclusive lock on "<name>.lock" beside a file, held while alive, so that programs saving
    the file one after another each merge into what the last one wrote. Another program holds it
    only for one save (read, merge, write, rename), so waiting for it is waiting for that save. */
class LockBeside
{
public:
    explicit LockBeside (const juce::File& file)
    {
#if ! JUCE_WINDOWS
        const auto path = file.getSiblingFile (file.getFileName() + ".lock").getFullPathName();
        fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
        openError = fd < 0 ? errno : 0;
        struct stat info {};

        if (fd < 0 || ::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
            return;

        int result;

        do
            result = ::flock (fd, LOCK_EX);
        while (result != 0 && errno == EINTR);

        held = result == 0;
#else
        juce::ignoreUnused (file);
        held = true;
#endif
    }

    ~LockBeside()
    {
#if ! JUCE_WINDOWS
        if (fd >= 0)
            ::close (fd);
#endif
    }

    bool isHeld() const noexcept { return held; }

    /** Why the lock file could not be opened (an errno), or 0. */
    int whyNotOpened() const noexcept { return openError; }

private:
    int fd = -1;
    int openError = 0;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (LockBeside)
};
} // namespace

SettingsFile::SettingsFile (const juce::File& fileToUse, int savingDelayMs)
    : file (fileToUse), savingDelay (savingDelayMs)
{
    if (! file.exists())
        return;

    // Another program must not write the file between the read and putting it aside; without
    // the lock (a folder where it cannot be made) the file is read as it is.
    const LockBeside reading (file);

    if (const auto values = read (file))
    {
        getAllProperties().addArray (*values);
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

        const auto value = element->getFirstChildElement() != nullptr
                               ? element->getFirstChildElement()->toString (xmlValueFormat)
                               : element->getStringAttribute (valueAttribute);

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
        const auto& value = values.getAllValues()[i];
        auto xml = GuardedXml::parse (value);

        // Only XML that reads back as the same text goes in as an element ("<a/> and more" would not).
        if (xml != nullptr && xml->toString (xmlValueFormat) == value)
            element->addChildElement (xml.release());
        else
            element->setAttribute (valueAttribute, value);
    }

    return document.toString();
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

juce::String SettingsFile::save()
{
    stopTimer();

    if (! mayWrite)
        return problem;

    file.getParentDirectory().createDirectory();
    // Another program may have written the file since: its keys stay as it left them. The lock
    // keeps any other from writing between this read and the rename.
    const LockBeside saving (file);

    if (! saving.isHeld())
    {
        // A folder that takes no new file (read-only, full) takes no lock file either: that is the reason.
        switch (saving.whyNotOpened())
        {
            case EROFS:
            case EACCES:
            case EPERM:
            case ENOSPC:
                return AtomicFileWriter::reasonFor (saving.whyNotOpened());
            default:
                return "The settings file \"" + file.getFileName() + "\" could not be locked against other programs saving it at the same time, so it was left as it is.";
        }
    }

    auto merged = file.exists() ? read (file) : std::optional<juce::StringPairArray> (juce::StringPairArray());

    if (! merged.has_value())
        return "The settings file \"" + file.getFileName() + "\" could not be read, so it was left as it is.";

    juce::StringPairArray mine;
    {
        const juce::ScopedLock held (getLock());
        mine = getAllProperties();
    }

    for (const auto& key : lastSynced.getAllKeys())
        if (! mine.containsKey (key))
            merged->remove (juce::StringRef (key));

    for (const auto& key : mine.getAllKeys())
        if (! lastSynced.containsKey (key) || lastSynced[key] != mine[key])
            merged->set (key, mine[key]);

    const auto result = AtomicFileWriter::write (file, toText (*merged));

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
