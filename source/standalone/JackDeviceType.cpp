/*
 * Wraps two JUCE JACK device types so that the scan, which can block, runs on a detached thread
 * while the message thread waits only a bounded time. scanForDevices starts a scan of the spare
 * type and waits on Scan's condition variable. An answer in time is taken at once; a late one is
 * polled by the timer and taken when it ends. takeScannedNames swaps the two types, so the newly
 * scanned one serves names and devices, and it tells listeners only for a late answer that changed
 * the list. addSystemDeviceTypes puts the wrapper in place of JUCE's JACK type.
 */
#include "JackDeviceType.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace juce::galdren_standalone
{
namespace
{
// How often the timer checks whether a scan that outlasted the wait has finished.
constexpr int lateScanLookIntervalMs = 100;
}

/** Shared by the type and its scan threads; `running` is true from a scan's start to its answer. */
struct JackDeviceType::Scan
{
    std::mutex lock;
    std::condition_variable answered;
    bool running = false;
};

std::unique_ptr<JackDeviceType> JackDeviceType::create()
{
    // Two separate instances, so one can be scanned while the other's names and devices stay in
    // use.
    std::shared_ptr<AudioIODeviceType> first (AudioIODeviceType::createAudioIODeviceType_JACK());
    std::shared_ptr<AudioIODeviceType> second (AudioIODeviceType::createAudioIODeviceType_JACK());
    if (first == nullptr || second == nullptr)
        return {};

    return std::unique_ptr<JackDeviceType> (new JackDeviceType (std::move (first), std::move (second)));
}

JackDeviceType::JackDeviceType (std::shared_ptr<AudioIODeviceType> standingType, std::shared_ptr<AudioIODeviceType> scannedType)
    : AudioIODeviceType (standingType->getTypeName()),
      standing (std::move (standingType)),
      scanned (std::move (scannedType)),
      scan (std::make_shared<Scan>())
{
    // The devices a JUCE type created tell it when their ports change.
    standing->addListener (this);
    scanned->addListener (this);
}

JackDeviceType::~JackDeviceType()
{
    standing->removeListener (this);
    scanned->removeListener (this);
}

void JackDeviceType::scanForDevices()
{
    // A late scan runs, or its names wait for the timer to hand them over.
    if (isTimerRunning())
        return;

    {
        const std::scoped_lock hold (scan->lock);
        // Marked before the thread starts, so the wait below cannot miss a scan that answers at
        // once.
        scan->running = true;
    }

    try
    {
        // The lambda holds its own shared_ptrs, which keep the state and the scanned type alive
        // for a thread that outlasts this object.
        std::thread ([state = scan, type = scanned] {
            type->scanForDevices();
            {
                const std::scoped_lock hold (state->lock);
                state->running = false;
            }
            state->answered.notify_all();
        }).detach();
    }
    catch (const std::system_error&)
    {
        const std::scoped_lock hold (scan->lock);
        // No thread could be started: the scan is dropped and the old names stand.
        scan->running = false;
        return;
    }

    std::unique_lock hold (scan->lock);
    // Example: the first scan may hold the message thread for up to 2000 ms, later scans for up to
    // 250 ms.
    const auto waitMs = hasNames ? rescanWaitMs : firstScanWaitMs;
    // The predicate covers spurious wakeups and a notify sent before the wait began.
    const auto answered = scan->answered.wait_for (hold, std::chrono::milliseconds (waitMs), [this] { return ! scan->running; });
    hold.unlock();

    // In time, the names are taken without telling listeners; if late, the timer looks every 100
    // ms.
    if (answered)
        takeScannedNames (false);
    else
        startTimer (lateScanLookIntervalMs);
}

StringArray JackDeviceType::getDeviceNames (bool wantInputNames) const
{
    // Before any scan has answered there are no names and no device can be created.
    return hasNames ? standing->getDeviceNames (wantInputNames) : StringArray();
}

int JackDeviceType::getDefaultDeviceIndex (bool) const
{
    return 0;
}

int JackDeviceType::getIndexOfDevice (AudioIODevice* device, bool asInput) const
{
    return hasNames ? standing->getIndexOfDevice (device, asInput) : -1;
}

AudioIODevice* JackDeviceType::createDevice (const String& outputDeviceName, const String& inputDeviceName)
{
    return hasNames ? standing->createDevice (outputDeviceName, inputDeviceName) : nullptr;
}

void JackDeviceType::audioDeviceListChanged()
{
    // Port changes reported by either type's devices are passed on as a change to the list.
    callDeviceChangeListeners();
}

void JackDeviceType::timerCallback()
{
    {
        const std::scoped_lock hold (scan->lock);
        // Still scanning: look again at the next tick.
        if (scan->running)
            return;
    }

    stopTimer();
    takeScannedNames (true);
}

void JackDeviceType::takeScannedNames (bool tellListeners)
{
    // The first answer always counts as a change; after that, inputs and outputs are compared
    // between the new list and the standing one.
    const auto changed = ! hasNames
                         || scanned->getDeviceNames (true) != standing->getDeviceNames (true)
                         || scanned->getDeviceNames (false) != standing->getDeviceNames (false);

    // The scanned type becomes the standing one, and the old standing type is scanned next time.
    std::swap (standing, scanned);
    hasNames = true;

    if (tellListeners && changed)
        callDeviceChangeListeners();
}

//==============================================================================
void addSystemDeviceTypes (AudioDeviceManager& deviceManager)
{
    OwnedArray<AudioIODeviceType> types;
    deviceManager.createAudioDeviceTypes (types);

    while (! types.isEmpty())
    {
        std::unique_ptr<AudioIODeviceType> type (types.removeAndReturn (0));
        if (type->getTypeName() == "JACK")
            if (auto jack = JackDeviceType::create())
                type = std::move (jack);

        deviceManager.addAudioDeviceType (std::move (type));
    }
}
} // namespace juce::galdren_standalone
