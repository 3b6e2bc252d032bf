#pragma once

#include "processor/EmbeddedResources.h"

/** The bytes of an embedded resource and their count, as two calls, for handing a picture to
    TabView's constructor from a member-initialiser list; null and 0 for an unknown name. */
inline const char* embeddedBytes (const char* resourceName)
{
    int size = 0;
    return getNamedResource (resourceName, size);
}

inline int embeddedByteCount (const char* resourceName)
{
    int size = 0;
    getNamedResource (resourceName, size);
    return size;
}
