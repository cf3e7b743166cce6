#pragma once
// 512-bit vector code, chosen at run time on x86-64 (GCC and clang). Where
// TESS_WIDE_VECTORS is defined, code between including widevectors_begin.h and
// widevectors_end.h is compiled for such vectors with multiplies and adds kept
// apart (no fused steps), as scalar code computes them; it may run only when
// CpuHasWideVectors() is true.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TESS_WIDE_VECTORS 1
#include <immintrin.h>

inline bool CpuHasWideVectors()
{
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}
#endif
