#pragma once

#include <atomic>
#include <cstddef>

/** Counts heap allocations made on the calling thread while a scope is alive.

    The test programs and the benchmark replace the C allocation functions (malloc and its
    kin, which operator new also reaches); counting is off unless a ScopedAllocationCount exists,
    so set-up code allocates freely. A program that exports them (the VST3 host test) counts the
    allocations of the plug-ins it loads as well. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    std::size_t count() const noexcept;

private:
    std::size_t start;
};
