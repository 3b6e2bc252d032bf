#include "dsp/cab/UserIRBank.h"

namespace AmpCore
{
void publishUserIrBank (UserIRBank& bank, UserIRBank::List&& irs)
{
    auto list = std::make_shared<const UserIRBank::List> (std::move (irs));
    irs.clear(); // a moved-from vector is only promised to be valid; the caller is promised an empty one
    std::atomic_store (&bank.entries, std::move (list));
    bank.generation.fetch_add (1, std::memory_order_acq_rel);
}

std::shared_ptr<const UserIRBank::List> loadUserIrBank (const UserIRBank& bank)
{
    return std::atomic_load (&bank.entries);
}

namespace
{
template <typename Field>
juce::StringArray listField (const UserIRBank& bank, Field field)
{
    const auto list = loadUserIrBank (bank);
    juce::StringArray result;
    result.ensureStorageAllocated (static_cast<int> (list->size()));

    for (const auto& ir : *list)
        result.add (ir.*field);

    return result;
}

// juce::File asserts on a relative path; such a path can only match itself.
juce::File asFile (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File::createFileWithoutCheckingPath (path);
}
} // namespace

juce::StringArray listUserIrPaths (const UserIRBank& bank)
{
    return listField (bank, &UserIRBank::IR::path);
}

juce::StringArray listUserIrNames (const UserIRBank& bank)
{
    return listField (bank, &UserIRBank::IR::name);
}

int indexOfUserIRPath (const juce::StringArray& paths, const juce::String& path)
{
    const auto trimmed = path.trim();

    if (trimmed.isEmpty())
        return 0;

    const auto file = asFile (trimmed);

    for (int i = 0; i < paths.size(); ++i)
        if (asFile (paths[i]) == file)
            return i + 1;

    return 0;
}
} // namespace AmpCore
