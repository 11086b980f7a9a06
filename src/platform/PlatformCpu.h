#pragma once
// The processor's identification instruction, behind an interface so that
// tests can describe any processor.

#include <cstdint>

namespace plat {

struct SCpuIdRegs {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

class IPlatCpuId {
 public:
  virtual ~IPlatCpuId() = default;
  // False when the processor has no such instruction (nothing is known).
  virtual bool Query(uint32_t leaf, SCpuIdRegs& out) = 0;
  // Whether the operating system lets SSE instructions run.
  virtual bool CanRunSse() = 0;
};

// The processor this runs on.
IPlatCpuId& HostCpuId();

}  // namespace plat
