#include "CpuDispatch.h"

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define GALDREN_GLIBC_CPU_VIEW 1

// askTheLibrary() may run while the loader relocates this program, before its calls through the
// PLT are bound (tests/support/BaselineCpuSwitch.cpp): the call goes through the GOT, whose
// entries are bound first.
extern "C" const struct cpuid_feature* __x86_get_cpuid_feature_leaf (unsigned int) __attribute__ ((noplt));
#endif

using CpuDispatch::LibraryMaths;

LibraryMaths CpuDispatch::askTheLibrary() noexcept
{
#if GALDREN_GLIBC_CPU_VIEW
    return CPU_FEATURE_ACTIVE (AVX2) && CPU_FEATURE_ACTIVE (FMA) ? LibraryMaths::fma : LibraryMaths::baseline;
#else
    return LibraryMaths::other;
#endif
}

namespace
{
// Zero, that is "other", for anything that runs before this file's initialisation.
const LibraryMaths libraryMathsHere = CpuDispatch::askTheLibrary();
} // namespace

CpuDispatch::LibraryMaths CpuDispatch::libraryMaths() noexcept
{
    return libraryMathsHere;
}
