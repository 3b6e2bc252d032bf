#include "dsp/cab/PartitionPlan.h"

#include <algorithm>

namespace
{
constexpr size_t sizeRatios[] = { 1, 8, 32 }; // the partitions, in blocks
constexpr size_t largestPartition = 8192;     // beyond this, longer transforms save nothing per sample

// A run's two transforms per partition length cost about as much as this many more products
// per block in the run before; with fewer, short runs of long partitions cost more than they
// save, and their transforms make the costliest blocks.
constexpr size_t partitionsWorthARun = 28;
} // namespace

std::vector<size_t> PartitionPlan::partitionSizes (size_t blockSize)
{
    std::vector<size_t> sizes;

    for (const auto ratio : sizeRatios)
        if (sizes.empty() || ratio * blockSize <= largestPartition)
            sizes.push_back (ratio * blockSize);

    return sizes;
}

PartitionPlan PartitionPlan::forResponse (size_t blockSize, size_t responseLength)
{
    const auto length = std::max<size_t> (1, responseLength);
    const auto sizes = partitionSizes (blockSize);
    PartitionPlan plan;
    size_t offset = 0;

    for (size_t i = 0;; ++i)
    {
        const auto size = sizes[i];
        const auto isLast = i + 1 == sizes.size();
        const auto nextOffset = isLast ? length : 2 * sizes[i + 1]; // where the next run may start

        if (isLast || length < nextOffset + partitionsWorthARun * size)
        {
            plan.runs.push_back ({ size, (length - offset + size - 1) / size, offset });
            return plan;
        }

        plan.runs.push_back ({ size, (nextOffset - offset) / size, offset });
        offset = nextOffset;
    }
}
