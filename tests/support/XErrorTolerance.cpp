#include "support/XErrorTolerance.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void tolerateXErrors()
{
    // JUCE loads libX11 at run time too, so this reaches the same library and handler.
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY);
    if (library == nullptr)
        return;

    using SetErrorHandler = XErrorHandler (*) (XErrorHandler);
    if (auto* setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler")))
        setErrorHandler (ignoreXError);
}
