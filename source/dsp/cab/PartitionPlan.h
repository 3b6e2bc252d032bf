#pragma once

#include <cstddef>
#include <vector>

/** How a cab convolver cuts a response: runs of equal partitions, each run's 8 times as long as
    the run's before. The head's partitions are a block long and give the output without latency;
    a run of partitions of L samples starts at least 2 L into the response, so that the work for
    each L input samples can be spread over the L / blockSize blocks after them.

    The sizes depend on the block size alone, so convolvers with different responses still share
    their transforms: blockSize, then 8 and 64 times that, none over 8192 samples but the head's.
    The head holds up to 16 partitions and the next run up to 14, so that each run starts at
    twice its partition size; the last run takes the rest. A run is begun only when the response
    fills at least one whole partition of it; else the run before takes the rest. */
struct PartitionPlan
{
    struct Run
    {
        size_t partitionSize = 0, count = 0, offset = 0; // offset: the response sample it starts at
    };

    /** The runs for a response of responseLength samples (0 counts as 1), blocks of blockSize
        (a power of two). */
    static PartitionPlan forResponse (size_t blockSize, size_t responseLength);

    /** The partition sizes any plan for blockSize may use, head first. */
    static std::vector<size_t> partitionSizes (size_t blockSize);

    std::vector<Run> runs;
};
