#pragma once
// What the processor can do, as far as choosing code paths is concerned.

#include <cstdint>
#include <string>

namespace plat {
class IPlatCpuId;
}

struct SBaseCpuInfo {
  enum EFeaturesA : uint8_t {
    kFpu = 0x01,
    kTimeStampCounter = 0x02,
    kMmx = 0x04,
    kConditionalMove = 0x08,
    k3DNow = 0x10,
    kSse = 0x20,
    kMmxExtensions = 0x40,
    k3DNowExtensions = 0x80,
  };
  enum EFeaturesB : uint8_t {
    kCacheLineFlush = 0x01,
    kSse2 = 0x02,
    kSse3 = 0x04,
  };

  char vendor[16] = {};  // e.g. "GenuineIntel", empty when unknown
  uint8_t featuresA = 0;
  uint8_t featuresB = 0;
  // 4, 5, 6 for those families, 7 for family 15 without (or with the
  // saturated) extended family, 0 for everything else.
  int32_t familyCode = 0;

  // Reads the host processor, or the given description of one.
  void Detect();
  void Detect(plat::IPlatCpuId& cpu);
};

// Driver levels: the code path every driver table can select.
enum EBaseDriverLevel : uint32_t {
  kDriverLevelGeneric = 0,
  kDriverLevelSse = 1,
  kDriverLevel3DNow = 2,
};

// The level a "SIMD" setting asks for on this processor, or -1 for none (the
// tables keep their generic routines). `number` is the setting read as an
// integer, as the configuration reads integers.
int32_t ChooseDriverLevel(const std::string& simd, int32_t number, const SBaseCpuInfo& cpu);
