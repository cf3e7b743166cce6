// No include guard: closes the region widevectors_begin.h opened.
#if defined(TESS_WIDE_VECTORS)
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif
#endif
