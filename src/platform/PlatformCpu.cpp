#include "platform/PlatformCpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define MB2_HAS_CPUID 1
#else
#define MB2_HAS_CPUID 0
#endif

namespace plat {
namespace {
class CHostCpuId final : public IPlatCpuId {
 public:
  bool Query(uint32_t leaf, SCpuIdRegs& out) override {
#if MB2_HAS_CPUID
    __cpuid(leaf, out.eax, out.ebx, out.ecx, out.edx);
    return true;
#else
    (void)leaf;
    out = {};
    return false;
#endif
  }
  // Every 64-bit x86 system saves the SSE state; elsewhere there is no SSE.
  bool CanRunSse() override { return MB2_HAS_CPUID != 0 && sizeof(void*) == 8; }
};
}  // namespace

IPlatCpuId& HostCpuId() {
  static CHostCpuId cpu;
  return cpu;
}

}  // namespace plat
