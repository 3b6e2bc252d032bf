/*
 * Replaces the program's allocation functions so that heap allocations on a thread can be counted
 * while a ScopedAllocationCount is alive on it. In a normal build malloc, calloc, realloc and the
 * aligned functions count and then forward to glibc's own allocator, and operator new reaches them
 * through std::malloc. Under a sanitizer, operator new counts instead. Either way each operator
 * new is counted once, and free and delete never count.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

// The sanitizers own the C allocation functions: there, only operator new is counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define GALDREN_COUNT_IN_OPERATOR_NEW 1
#else
 #define GALDREN_COUNT_IN_OPERATOR_NEW 0
#endif

#if ! GALDREN_COUNT_IN_OPERATOR_NEW
// glibc's own allocator, under the names it exports for replacements like this one.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}
#endif

namespace
{
// Only the thread that opened a scope is counted: other threads (timers, loaders) may allocate.
thread_local int countingScopes = 0;
// One total is shared by all threads, and a scope reads it when it is created. Its count therefore
// also includes allocations made meanwhile by other threads that have a scope of their own open.
std::atomic<std::size_t> allocations { 0 };

void countOne() noexcept
{
    // Nested scopes on one thread add up, so counting stays on until the outermost one ends.
    if (countingScopes > 0)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

void* newOrThrow (std::size_t size)
{
    if (GALDREN_COUNT_IN_OPERATOR_NEW)
        countOne();

    // A request for zero bytes asks for one, so a successful new never returns null and a null
    // here always means failure.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* alignedNewOrThrow (std::size_t size, std::align_val_t alignment)
{
    if (GALDREN_COUNT_IN_OPERATOR_NEW)
        countOne();

    const auto align = static_cast<std::size_t> (alignment);

    // aligned_alloc wants the size to be a multiple of the alignment, so it is rounded up: 10
    // bytes at 64 become (10 + 63) / 64 * 64 = 64, and 0 bytes count as 1, also giving 64.
    if (auto* p = std::aligned_alloc (align, ((size == 0 ? 1 : size) + align - 1) / align * align))
        return p;

    throw std::bad_alloc();
}
} // namespace

ScopedAllocationCount::ScopedAllocationCount()
    : start (allocations.load())
{
    ++countingScopes;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    --countingScopes;
}

std::size_t ScopedAllocationCount::count() const noexcept
{
    return allocations.load() - start;
}

#if ! GALDREN_COUNT_IN_OPERATOR_NEW
// The C allocation functions: every heap allocation of the program ends here, the standard
// library's operator new and a plug-in loaded into a host program that exports these included.
extern "C"
{
void* malloc (std::size_t size)
{
    countOne();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    countOne();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    countOne();
    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    countOne();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    countOne();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    countOne();

    // The alignment must be a power of two and a multiple of the pointer size. On a 64-bit build
    // 16 passes, 12 fails the power test and 4 fails the multiple test; *result is left untouched
    // then.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    *result = __libc_memalign (alignment, size);
    // A null block for a zero-byte request still counts as success.
    return *result != nullptr || size == 0 ? 0 : ENOMEM;
}

void free (void* p)
{
    __libc_free (p);
}
}
#endif

void* operator new (std::size_t size) { return newOrThrow (size); }
void* operator new[] (std::size_t size) { return newOrThrow (size); }
void* operator new (std::size_t size, std::align_val_t a) { return alignedNewOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return alignedNewOrThrow (size, a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (GALDREN_COUNT_IN_OPERATOR_NEW)
        countOne();
    return std::malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
