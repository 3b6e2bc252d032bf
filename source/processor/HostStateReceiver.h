#pragma once

/** A processor that tells its plug-in wrapper how large a host's state may be and whether it
    took one; JUCE's AudioProcessor::setStateInformation tells neither. The patched VST3 wrapper
    finds it with dynamic_cast, stops reading a stream past the limit, and answers the host's
    setState with what takeState returned.

    Called where the host restores its state (the message thread for VST3).
*/
struct HostStateReceiver
{
    virtual ~HostStateReceiver() = default;

    /** The largest state, in bytes, that takeState may take. */
    virtual int getMaxStateBytes() const noexcept = 0;

    /** Restores the state as setStateInformation does; false when it was refused. */
    virtual bool takeState (const void* data, int sizeInBytes) = 0;
};
