#pragma once
// The 4096-entry tables of 2^(i/4096) and log2(1 + i/4096) behind the fast
// base-2 exponential and logarithm of the sky, the terrain's level choice,
// the decal colours and the exposure measurement. Built once, read-only
// afterwards (safe from any thread).

#include <cstdint>

inline constexpr uint32_t kBasePowerTableSize = 4096;

// 2^(i / 4096), i in [0, 4096).
const float* BaseExp2Table();
// log2(1 + i / 4096), i in [0, 4096]: the extra last entry (log2 2 = 1) is
// what a mantissa fraction rounded up to 1 reads.
const float* BaseLog2Table();

// 2^x = 2^n x table[k] with n the nearest integer to x - (0.5 - 1/8192) and
// k = nearest((x - n) x 4096) AND 4095; the offset keeps k below 4096, so the
// result never drops by half near the top of an interval. Underflows to 0,
// overflows to infinity, NaN stays NaN.
float BaseFastExp2(float x);

// log2(x) as the binary exponent plus the table at the rounded mantissa
// fraction; 0 and negative values give -infinity, infinity and NaN pass.
float BaseFastLog2(float x);
