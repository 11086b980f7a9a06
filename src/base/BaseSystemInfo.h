#pragma once
// The machine: processor features, processor count and memory size.

#include <cstdint>

#include "base/BaseCpuInfo.h"
#include "base/BaseSingleton.h"

class CBaseSystemInfo : public CBaseSingletonT<CBaseSystemInfo> {
 public:
  uint32_t GetProcessorCount() const;
  // Total physical memory in bytes.
  uint64_t GetMemoryStatus() const;

 private:
  friend class CBaseSingletonT<CBaseSystemInfo>;
  CBaseSystemInfo() { m_cpu.Detect(); }

  SBaseCpuInfo m_cpu;
};
