#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include "Avx2Quad.h"
#include "CpuDispatch.h"
#include "Sse2Quad.h"

/** The one place that chooses which quads a kernel copying the C library's float maths runs on:
    those of the library's build that this process runs (CpuDispatch::libraryMaths()), Avx2Quad
    for its FMA build, Sse2Quad for its baseline one. Audio thread or any; no state. */
namespace LibraryQuads
{
namespace detail
{
template <typename Kernel>
__attribute__ ((target ("avx2,fma"))) inline int withFma (Kernel kernel) noexcept
{
    return kernel (Avx2Quad {});
}

template <typename Kernel>
inline int withBaseline (Kernel kernel) noexcept
{
    return kernel (Sse2Quad {});
}
} // namespace detail

/** kernel (Avx2Quad {}) compiled for AVX2 and FMA, or kernel (Sse2Quad {}), as the library runs;
    returns what the kernel returns, the samples it did, or 0 where the library runs neither
    build. The kernel is a generic lambda declared always_inline (GALDREN_IN_LIBRARY_QUADS makes
    one): compiled on its own it would be a baseline function, into which the AVX2 quad's
    functions cannot be inlined. It takes what it needs by value: a kernel's stores may alias
    anything, so values it reached through references would be loaded again after each. */
template <typename Kernel>
inline int run (Kernel kernel) noexcept
{
    switch (CpuDispatch::libraryMaths())
    {
        case CpuDispatch::LibraryMaths::fma:
            return detail::withFma (kernel);
        case CpuDispatch::LibraryMaths::baseline:
            return detail::withBaseline (kernel);
        case CpuDispatch::LibraryMaths::other:
            break;
    }
    return 0;
}
} // namespace LibraryQuads
#endif

/** GALDREN_IN_LIBRARY_QUADS (kernel call): the samples that the call, which names its quad type
    Quad and returns the samples it did, does in the quads of the C library's build that runs
    (LibraryQuads::run); 0 where the library runs neither build the quads copy, or where there
    are no quads. The caller does the samples from there on one by one. */
#if defined(__x86_64__) && defined(__GNUC__)
#define GALDREN_IN_LIBRARY_QUADS(...) \
    LibraryQuads::run ([=] (auto quad) __attribute__ ((always_inline)) { \
        using Quad = decltype (quad); \
        return __VA_ARGS__; \
    })
#else
#define GALDREN_IN_LIBRARY_QUADS(...) 0
#endif
