#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <vector>

namespace AmpCore
{
/** The impulse responses the user loaded from files: one immutable list, replaced whole.

    Readers take a shared reference to the list they see and keep reading it safely while a new
    list is published. The generation rises on every publish, after the new list is in place, so
    a reader that sees a new generation also sees the new list. Published on the message thread
    or the state-restoring thread; read by the cab slots' loader and the state code, never by the
    audio thread.
*/
class UserIRBank
{
public:
    /** One user impulse response: always one channel of samples at its file's rate. */
    struct IR
    {
        /** The rates a cab slot plays, in Hz; the loader refuses files at any other. */
        static constexpr double minSampleRate = 8000.0;
        static constexpr double maxSampleRate = 384000.0;

        static bool isPlayableRate (double rate) noexcept { return rate >= minSampleRate && rate <= maxSampleRate; }

        juce::AudioBuffer<float> samples;
        double sampleRate = 44100.0;
        juce::String name; // file name without folder and extension
        juce::String path; // full path; identifies the IR in the saved state
    };

    using List = std::vector<IR>;

    int getGeneration() const noexcept { return generation.load (std::memory_order_acquire); }

private:
    friend void publishUserIrBank (UserIRBank&, List&&);
    friend std::shared_ptr<const List> loadUserIrBank (const UserIRBank&);

    std::shared_ptr<const List> entries = std::make_shared<const List>();
    std::atomic<int> generation { 0 };
};

/** Makes the moved list the bank's new list (the caller's vector is left empty), then raises the generation. */
void publishUserIrBank (UserIRBank& bank, UserIRBank::List&& irs);

/** A new reference to the current list; it stays valid after later publishes. */
std::shared_ptr<const UserIRBank::List> loadUserIrBank (const UserIRBank& bank);

juce::StringArray listUserIrPaths (const UserIRBank& bank);
juce::StringArray listUserIrNames (const UserIRBank& bank);

/** 1-based position of the first entry of paths naming the same file as path, or 0.

    Compared as files, so the comparison follows the platform: case-sensitive on Linux. */
int indexOfUserIRPath (const juce::StringArray& paths, const juce::String& path);
} // namespace AmpCore
