#pragma once

#include <cstddef>
#include <vector>

/** How a cab convolver cuts a response: runs of equal partitions, longer along the response.
    The head's partitions are a block long and give the output without latency; a run of
    partitions of L samples starts at twice L into the response, so that the work for each L
    input samples can be spread over the L / blockSize blocks after them.

    The sizes depend on the block size alone, so convolvers with different responses still share
    their transforms: 1, 8 and 32 blocks, none over 8192 samples but the head's. Each run holds
    the partitions up to where the next may start, and the last run the rest; a run is begun only
    when the response reaches 28 partitions of the run before past that point, as its transforms
    cost about what so many more products would. */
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
