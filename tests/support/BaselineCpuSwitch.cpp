// Linked into the test programs and the benchmark (never into the plug-in or the standalone
// program), with the link wrapping libgcc's __cpu_indicator_init: their dispatched functions
// then follow the C library's view of the CPU, so that GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA
// runs them as on a CPU without AVX2 and FMA, beside the library's baseline maths and our
// baseline kernels (source/dsp/shared/CpuDispatch.h).
//
// The loader resolves every dispatched function before main, each resolver first asking
// __cpu_indicator_init to fill in libgcc's record of the CPU. Where the C library runs its
// baseline maths, the record is marked filled in with no features at all, so that every resolver
// and libgcc's own later call find it done and every clone is the baseline one. The record's
// leading vendor field is part of libgcc's ABI: compiled __builtin_cpu_is reads it.
#include "dsp/shared/CpuDispatch.h"

extern "C"
{
    struct LibgccCpuModel
    {
        unsigned int vendor, type, subtype, features[1];
    };

    extern LibgccCpuModel __cpu_model __attribute__ ((visibility ("hidden")));
    int __real___cpu_indicator_init();

    GALDREN_RUNS_BEFORE_SANITIZERS int __wrap___cpu_indicator_init()
    {
        if (CpuDispatch::askTheLibrary() != CpuDispatch::LibraryMaths::baseline)
            return __real___cpu_indicator_init();

        constexpr unsigned int otherVendor = 3;
        __cpu_model.vendor = otherVendor;
        return 0;
    }
}
