/*
 * Turns processor identification registers into two feature bit sets, a vendor text and a small
 * family code, then maps those to a driver level. Detection clears the earlier results first, so a
 * processor that cannot be queried ends up with no features at all. The level choice reads only
 * the finished feature bits, so detection has to run before it.
 */
#include "base/BaseCpuInfo.h"

#include <cstring>

#include "platform/PlatformCpu.h"

namespace {
bool Bit(uint32_t value, int bit) { return (value >> bit) & 1u; }

// Bits 8 to 11 hold the base family, and bits 20 to 27 count only when it is 15. For example
// 0x0F00 has extended family 0 and gives 7, while 0x100F00 has extended family 1 and gives 0.
int32_t FamilyCode(uint32_t eax) {
  const uint32_t family = (eax >> 8) & 0xF;
  if (family >= 4 && family <= 6) return static_cast<int32_t>(family);
  if (family == 15) {
    const uint32_t extended = (eax >> 20) & 0xFF;
    return extended == 0 || extended == 15 ? 7 : 0;
  }
  return 0;
}
}  // namespace

void SBaseCpuInfo::Detect() { Detect(plat::HostCpuId()); }

void SBaseCpuInfo::Detect(plat::IPlatCpuId& cpu) {
  std::memset(vendor, 0, sizeof vendor);
  featuresA = 0;
  featuresB = 0;
  familyCode = 0;

  plat::SCpuIdRegs r;
  if (!cpu.Query(0, r)) return;
  // The text is spread over the registers in the order ebx, edx, ecx. It fills 12 of the 16 bytes,
  // and the cleared rest terminates it.
  std::memcpy(vendor + 0, &r.ebx, 4);
  std::memcpy(vendor + 4, &r.edx, 4);
  std::memcpy(vendor + 8, &r.ecx, 4);

  // Query 0 returns the highest standard query number in eax, so query 1 is made only when it
  // exists.
  if (r.eax >= 1) {
    plat::SCpuIdRegs f;
    cpu.Query(1, f);
    familyCode = FamilyCode(f.eax);
    if (Bit(f.edx, 0)) featuresA |= kFpu;
    if (Bit(f.edx, 4)) featuresA |= kTimeStampCounter;
    if (Bit(f.edx, 23)) featuresA |= kMmx;
    if (Bit(f.edx, 15)) featuresA |= kConditionalMove;
    if (Bit(f.edx, 25)) featuresA |= kSse | kMmxExtensions;
    if (Bit(f.edx, 19)) featuresB |= kCacheLineFlush;
    if (Bit(f.edx, 26)) featuresB |= kSse2;
    if (Bit(f.ecx, 0)) featuresB |= kSse3;
  }
  // The processor may offer SSE while CanRunSse refuses it. SSE2 and SSE3 are then dropped too,
  // since they build on it, but kMmxExtensions stays set.
  if ((featuresA & kSse) && !cpu.CanRunSse()) {
    featuresA &= static_cast<uint8_t>(~kSse);
    featuresB &= static_cast<uint8_t>(~(kSse2 | kSse3));
  }

  plat::SCpuIdRegs x;
  // The extended range reports its own highest number in the same way, so 0x80000001 is read only
  // if eax lies above the base.
  if (cpu.Query(0x80000000u, x) && x.eax > 0x80000000u) {
    plat::SCpuIdRegs e;
    cpu.Query(0x80000001u, e);
    if (Bit(e.edx, 31)) featuresA |= k3DNow;
    if (Bit(e.edx, 30)) featuresA |= k3DNowExtensions;
    if (Bit(e.edx, 22)) featuresA |= kMmxExtensions;
  }
}

int32_t ChooseDriverLevel(const std::string& simd, int32_t number, const SBaseCpuInfo& cpu) {
  const bool sse = (cpu.featuresA & SBaseCpuInfo::kSse) != 0;
  const bool amd = (cpu.featuresA & SBaseCpuInfo::k3DNow) != 0;
  if (simd == "sse") return sse ? int32_t(kDriverLevelSse) : -1;
  if (simd == "3dnow") return amd ? int32_t(kDriverLevel3DNow) : -1;
  // Reached for any text other than the two names. A setting read as 0 asks for nothing, and any
  // other number takes the best level present, SSE before 3DNow.
  if (number == 0) return -1;
  if (sse) return kDriverLevelSse;
  if (amd) return kDriverLevel3DNow;
  return -1;
}
