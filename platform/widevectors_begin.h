// No include guard: opens a region of 512-bit vector code (widevectors.h),
// closed by including widevectors_end.h.
#if defined(TESS_WIDE_VECTORS)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#pragma STDC FP_CONTRACT OFF
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#pragma GCC optimize("fp-contract=off")
// The compiler's own headers leave lanes "undefined" in a way it then warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif
