#pragma once

#include <juce_events/juce_events.h>

#include <optional>

/** The first base of an object whose callbacks JUCE runs on the message thread (its timers,
    async updates and change messages, and those of its members). The object's destructor calls
    lockForTheEnd() first: ended on another thread, the object then goes under the message
    manager's lock, which this base, destroyed last, lets go. The message thread runs none of
    those callbacks meanwhile, so none touches what goes, and none of them has to be waited for
    one by one. The lock waits until the message thread is between two messages: the thread that
    ends the object must hold nothing that a message thread's callback may wait for. On the
    message thread, or a thread that holds the lock already, it takes nothing.
*/
class MessageLockedEnd
{
protected:
    MessageLockedEnd() = default;
    ~MessageLockedEnd() = default;

    void lockForTheEnd()
    {
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            endLock.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> endLock;

    JUCE_DECLARE_NON_COPYABLE (MessageLockedEnd)
};
