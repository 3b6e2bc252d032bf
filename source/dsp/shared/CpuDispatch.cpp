#include "CpuDispatch.h"

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define GALDREN_GLIBC_CPU_VIEW 1

// askTheLibrary() may run while the loader relocates this program, before its calls through the
// PLT are bound (tests/support/BaselineCpuSwitch.cpp): the call goes through the GOT, whose
// entries are bound first.
extern "C" const struct cpuid_feature* __x86_get_cpuid_feature_leaf (unsigned int) __attribute__ ((noplt));

namespace
{
/** CPU_FEATURE_ACTIVE (x86_cpu_active) of <sys/platform/x86.h>, whose inline function a
    sanitizer build would instrument. */
GALDREN_RUNS_BEFORE_SANITIZERS bool isActive (unsigned int feature) noexcept
{
    constexpr auto bitsPerRegister = 8 * sizeof (unsigned int);
    const auto* leaf = __x86_get_cpuid_feature_leaf (feature / (4 * bitsPerRegister));
    return (leaf->active_array[feature % (4 * bitsPerRegister) / bitsPerRegister] & (1u << (feature % bitsPerRegister))) != 0;
}
} // namespace
#endif

using CpuDispatch::LibraryMaths;

GALDREN_RUNS_BEFORE_SANITIZERS LibraryMaths CpuDispatch::askTheLibrary() noexcept
{
#if GALDREN_GLIBC_CPU_VIEW
    return isActive (x86_cpu_AVX2) && isActive (x86_cpu_FMA) ? LibraryMaths::fma : LibraryMaths::baseline;
#else
    return LibraryMaths::other;
#endif
}

// Zero, that is "other", for anything that runs before this file's initialisation.
const LibraryMaths CpuDispatch::detail::libraryMathsOfThisProcess = CpuDispatch::askTheLibrary();
