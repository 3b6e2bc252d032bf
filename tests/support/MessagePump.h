#pragma once

#include <functional>

/** Dispatches the message thread's pending messages (timers, async updates, repaints, window
    events, those Xlib holds back included: see wakeForQueuedXEvents) until condition holds or
    timeoutMs passes; returns whether it holds. For GUI tests, which wait for events this way and
    never for a fixed time. Call on the message thread. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 20000);

/** Dispatches the messages already pending and returns as soon as there are none. */
void dispatchPendingMessages();

/** Dispatches messages until every message posted before the call has run (or timeoutMs
    passes); returns whether they have. */
bool pumpPostedMessages (int timeoutMs = 20000);
