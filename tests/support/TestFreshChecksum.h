#pragma once
// A checksum that is not a plain CBaseChecksum32, so that kept block sums
// (CBaseChecksumCache) are passed by and every byte is written again: the
// value a kept sum must match.

#include <cstdint>

#include "base/BaseChecksum32.h"

class CTestFreshChecksum : public CBaseChecksum32 {};

// The sum of what `write(stream)` writes, from every byte.
template <class Fn>
uint32_t TestFreshSum(Fn&& write) {
  CTestFreshChecksum fresh;
  write(fresh);
  return fresh.GetValue();
}
