#include "dsp/cab/PartitionPlan.h"

#include <algorithm>

namespace
{
// Each run starts at twice its partition size: the head's partitions fill 2 x growth blocks, a
// later run's reach from twice its size to twice the next run's.
constexpr size_t growth = 8; // partition size from one run to the next
constexpr size_t headCount = 2 * growth;
constexpr size_t runCount = 2 * (growth - 1);
constexpr size_t largestRatio = 64;       // the longest partition, in blocks: caps one transform's work
constexpr size_t largestPartition = 8192; // beyond this, longer transforms save nothing per sample
} // namespace

std::vector<size_t> PartitionPlan::partitionSizes (size_t blockSize)
{
    std::vector<size_t> sizes { blockSize };

    for (auto size = blockSize * growth; size <= largestRatio * blockSize && size <= largestPartition; size *= growth)
        sizes.push_back (size);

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
        const auto fullCount = i == 0 ? headCount : runCount;
        const auto fullEnd = offset + fullCount * size;

        if (i + 1 == sizes.size() || fullEnd + sizes[i + 1] > length)
        {
            plan.runs.push_back ({ size, (length - offset + size - 1) / size, offset });
            return plan;
        }

        plan.runs.push_back ({ size, fullCount, offset });
        offset = fullEnd;
    }
}
