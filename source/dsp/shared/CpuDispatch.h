#pragma once

/** GALDREN_DISPATCHED marks a block-rate DSP entry point that is built twice, for x86-64-v3
    (AVX2, FMA, BMI2) and for the baseline, the loader choosing the one the CPU runs. Everything
    it calls within its own file is compiled into it (flatten), so the whole stage runs in the
    chosen build. Contraction stays off (-ffp-contract=off), so both builds compute the same
    samples bit for bit; only the instructions differ. Never on a per-sample function: each call
    goes through the loader's table.

    The batched kernels copy the C library's float maths, so they follow the library's view of
    the CPU (libraryMaths()); the builds follow libgcc's, which on a real CPU is the same. The
    benchmark and the tests make the builds follow the library's too, so that its own switch,
    GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA, runs them as on a CPU without AVX2 and FMA
    (tests/support/BaselineCpuSwitch.cpp).

    AddressSanitizer and UndefinedBehaviorSanitizer builds dispatch too, so that both builds run
    under them. ThreadSanitizer builds and other compilers get the baseline only: GCC instruments
    the resolvers themselves for ThreadSanitizer, and the loader runs them before its run-time
    is set up. */
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__)
#define GALDREN_DISPATCHED __attribute__ ((target_clones ("arch=x86-64-v3", "default"), flatten))
#define GALDREN_DISPATCHED_BUILDS 2
#else
#define GALDREN_DISPATCHED
#define GALDREN_DISPATCHED_BUILDS 1
#endif

/** Marks a function the loader may run while it relocates the program (from a dispatched
    function's resolver), before a sanitizer's run-time is set up: left uninstrumented. */
#if GALDREN_DISPATCHED_BUILDS == 2
#define GALDREN_RUNS_BEFORE_SANITIZERS __attribute__ ((no_sanitize ("address", "undefined")))
#else
#define GALDREN_RUNS_BEFORE_SANITIZERS
#endif

namespace CpuDispatch
{
/** The builds of the C library's float maths (expf, logf, powf, sinf) that this process runs;
    the batched kernels copy them bit for bit. */
enum class LibraryMaths
{
    other,    // none that a kernel copies: callers go one sample at a time through the library
    baseline, // glibc's SSE2 builds, without fused multiply-adds
    fma       // glibc's builds for CPUs with AVX2 and FMA
};

namespace detail
{
/** libraryMaths(), asked while the program starts. */
extern const LibraryMaths libraryMathsOfThisProcess;
} // namespace detail

/** Read once, before main; any thread. Inline: the batched kernels ask at every call. */
inline LibraryMaths libraryMaths() noexcept
{
    return detail::libraryMathsOfThisProcess;
}

/** What glibc's libm selects its float functions by, asked now: safe while the loader still
    relocates the program. */
GALDREN_RUNS_BEFORE_SANITIZERS LibraryMaths askTheLibrary() noexcept;

/** Whether the dispatched functions run their x86-64-v3 builds: the test their resolvers made
    (one load), true in those builds and false in the baseline ones. */
inline bool runsX86_64_v3Builds() noexcept
{
#if GALDREN_DISPATCHED_BUILDS == 2
    return __builtin_cpu_supports ("x86-64-v3");
#else
    return false;
#endif
}
} // namespace CpuDispatch
