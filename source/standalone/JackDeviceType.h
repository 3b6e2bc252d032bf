#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace juce::galdren_standalone
{
/** JACK as the program's device manager sees it: JUCE's own JACK driver, whose scan opens a
    client on the server, which waits without end for a server that is frozen or ending. So the
    scan runs on a thread of its own, one at a time. scanForDevices waits for the scan it starts
    up to firstScanWaitMs the first time (the program's start opens what it finds), then up to
    rescanWaitMs; a scan that still runs is not waited for again. Until a late scan answers, the
    names of the last finished scan stand; it hands its names over on the message thread, and
    when they differ it tells the type's listeners (the device manager, which tells its own) that
    the list changed. Nothing waits for a scan thread at its end: the thread shares what it touches.

    Two JUCE JACK types take turns: the one whose names stand creates the devices, the other is
    scanned. A scan writes only its type's names; the message thread reads only the standing
    type's names, and the other one's listeners (its devices' port changes). Message thread. */
class JackDeviceType final : public AudioIODeviceType,
                             private AudioIODeviceType::Listener,
                             private Timer
{
public:
    /** Nothing where JUCE has no JACK driver. */
    static std::unique_ptr<JackDeviceType> create();
    ~JackDeviceType() override;

    void scanForDevices() override;
    StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (AudioIODevice*, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    AudioIODevice* createDevice (const String& outputDeviceName, const String& inputDeviceName) override;

    static constexpr int firstScanWaitMs = 2000;
    static constexpr int rescanWaitMs = 250;

private:
    struct Scan;

    JackDeviceType (std::shared_ptr<AudioIODeviceType> standing, std::shared_ptr<AudioIODeviceType> scanned);

    void audioDeviceListChanged() override;
    void timerCallback() override;
    void takeScannedNames (bool tellListeners);

    std::shared_ptr<AudioIODeviceType> standing, scanned;
    const std::shared_ptr<Scan> scan;
    bool hasNames = false; // once a scan has answered

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackDeviceType)
};

/** Adds the system's device types to the manager as it would create them, with JACK's scan off
    the message thread (JackDeviceType). */
void addSystemDeviceTypes (AudioDeviceManager&);
} // namespace juce::galdren_standalone
