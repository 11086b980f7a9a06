#pragma once
// A generic item group: the random draw picks a group by weight, then a base of it.

#include <cstdint>

class CBaseStreamInput;

struct SResItemGenericGroup {
  SResItemGenericGroup() = default;
  // No version byte: u32 group id, the unnamed byte, the weight byte.
  explicit SResItemGenericGroup(CBaseStreamInput& in);

  uint32_t GetID() const { return ID; }
  uint8_t GetWeight() const { return Weight; }

  uint32_t ID = 0;
  uint32_t Unnamed = 0;  // stored as a byte
  uint8_t Weight = 0;
};
