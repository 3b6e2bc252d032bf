#pragma once

/** GALDREN_DISPATCHED marks a block-rate DSP entry point that is built twice, for x86-64-v3
    (AVX2, FMA, BMI2) and for the baseline, the loader choosing the one the CPU runs. Everything
    it calls within its own file is compiled into it (flatten), so the whole stage runs in the
    chosen build. Contraction stays off (-ffp-contract=off), so both builds compute the same
    samples bit for bit; only the instructions differ. Never on a per-sample function: each call
    goes through the loader's table.

    Sanitizer builds and other compilers get the baseline only. */
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
#define GALDREN_DISPATCHED __attribute__ ((target_clones ("arch=x86-64-v3", "default"), flatten))
#else
#define GALDREN_DISPATCHED
#endif
