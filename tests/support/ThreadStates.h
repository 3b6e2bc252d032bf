#pragma once

#include <sys/types.h>

/** Whether a thread of this process sleeps (waits for a lock, an event, time): a test that holds
    a callback open polls it to see another thread wait for that callback. */
bool isSleeping (pid_t thread);
