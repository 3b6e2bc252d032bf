#include "CpuDispatch.h"

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define GALDREN_GLIBC_CPU_VIEW 1

// The wrapper below runs while the loader relocates this program or library, before its calls
// through the PLT are bound: the call goes through the GOT, whose entries are bound first.
extern "C" const struct cpuid_feature* __x86_get_cpuid_feature_leaf (unsigned int) __attribute__ ((noplt));
#endif

namespace
{
using CpuDispatch::LibraryMaths;

/** What glibc's libm selects its float functions by. */
LibraryMaths askTheLibrary() noexcept
{
#if GALDREN_GLIBC_CPU_VIEW
    return CPU_FEATURE_ACTIVE (AVX2) && CPU_FEATURE_ACTIVE (FMA) ? LibraryMaths::fma : LibraryMaths::baseline;
#else
    return LibraryMaths::other;
#endif
}

// Zero, that is "other", for anything that runs before this file's initialisation.
const LibraryMaths libraryMathsHere = askTheLibrary();
} // namespace

CpuDispatch::LibraryMaths CpuDispatch::libraryMaths() noexcept
{
    return libraryMathsHere;
}

#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__)
// The loader resolves every dispatched function before main, each resolver first asking
// libgcc's __cpu_indicator_init to fill in libgcc's record of the CPU (the link wraps that call,
// see source/CMakeLists.txt). Where the C library runs its baseline maths, the record is marked
// filled in with no features at all, so that every resolver and libgcc's own later call
// find it done and every clone is the baseline one. The record's leading vendor field is part of
// libgcc's ABI: compiled __builtin_cpu_is reads it.
extern "C"
{
    struct LibgccCpuModel
    {
        unsigned int vendor, type, subtype, features[1];
    };

    extern LibgccCpuModel __cpu_model __attribute__ ((visibility ("hidden")));
    int __real___cpu_indicator_init();

    int __wrap___cpu_indicator_init()
    {
        if (askTheLibrary() != LibraryMaths::baseline)
            return __real___cpu_indicator_init();

        constexpr unsigned int otherVendor = 3;
        __cpu_model.vendor = otherVendor;
        return 0;
    }
}
#endif
