#pragma once

#include <atomic>
#include <cstddef>

/** Counts heap allocations made on the calling thread while a scope is alive.

    The test programs replace the global operator new; counting is off unless a
    ScopedAllocationCount exists, so set-up code allocates freely. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    std::size_t count() const noexcept;

private:
    std::size_t start;
};
