#pragma once
// One cost item of a cost list: a resource kind and an amount.

#include <cstdint>
#include <vector>

class CBaseStreamInput;

struct SResCost {
  uint32_t Resource = 0;  // stored as a byte
  uint16_t Amount = 0;
};

// Stored form: u32 count, then per item a byte resource kind and a u16 amount.
std::vector<SResCost> ResReadCostList(CBaseStreamInput& in);
