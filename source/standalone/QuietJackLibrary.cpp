#include "QuietJackLibrary.h"

#include <dlfcn.h>

#include <initializer_list>

namespace juce::galdren_standalone
{
void quietJackLibrary()
{
    // The same library JUCE loads by name: loaded once per process, so the setting holds for it.
    static void* const library = dlopen ("libjack.so.0", RTLD_LAZY);
    if (library == nullptr)
        return;

    using MessageFunction = void (*) (const char*);
    using Setter = void (*) (MessageFunction);
    const MessageFunction quiet = [] (const char*) {};

    for (const auto* name : { "jack_set_error_function", "jack_set_info_function" })
        if (auto* set = reinterpret_cast<Setter> (dlsym (library, name)))
            set (quiet);
}
} // namespace juce::galdren_standalone
