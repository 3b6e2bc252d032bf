#include "RecordingFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace juce::galdren_standalone::recordingFiles
{
namespace
{
enum class Creation
{
    created,
    exists,
    failed
};

Creation createExclusively (const File& file)
{
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (fd < 0)
        return errno == EEXIST ? Creation::exists : Creation::failed;

    ::close (fd);
    return Creation::created;
}

bool isTaken (const File& folder, int takeNumber)
{
    return getTakeFile (folder, takeNumber, true).exists() || getTakeFile (folder, takeNumber, false).exists();
}

String openErrorText (const File& file)
{
    return "Couldn't open the recording file:\n" + file.getFullPathName();
}
} // namespace

File getTakeFile (const File& folder, int takeNumber, bool dryInput)
{
    return folder.getChildFile ("GALDREN Rec " + String (takeNumber) + (dryInput ? " DI.wav" : " Amp.wav"));
}

int findFreeRecordingNumber (const File& folder)
{
    for (int n = 1; n < std::numeric_limits<int>::max(); ++n)
        if (! isTaken (folder, n))
            return n;

    return -1;
}

Claim claimTakeFiles (const File& folder, int firstNumber)
{
    for (int n = jmax (1, firstNumber); n < std::numeric_limits<int>::max(); ++n)
    {
        if (isTaken (folder, n))
            continue;

        const auto dry = getTakeFile (folder, n, true);
        const auto amp = getTakeFile (folder, n, false);

        if (const auto made = createExclusively (dry); made != Creation::created)
        {
            if (made == Creation::exists)
                continue;

            return { n, {}, {}, openErrorText (dry) };
        }

        if (const auto made = createExclusively (amp); made != Creation::created)
        {
            dry.deleteFile();

            if (made == Creation::exists)
                continue;

            return { n, {}, {}, openErrorText (amp) };
        }

        return { n, dry, amp, {} };
    }

    return {};
}
} // namespace juce::galdren_standalone::recordingFiles
