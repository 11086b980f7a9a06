/*
 * Reads a counted cost list into a vector, keeping the stored order and any repeated resource.
 */
#include "res/ResCost.h"

#include "base/BaseStream.h"

std::vector<SResCost> ResReadCostList(CBaseStreamInput& in) {
  // The 3 is the stored size of an item, 1 byte plus 2, and must follow the reads below.
  const uint32_t count = StreamReadCount(in, 3);
  std::vector<SResCost> costs;
  costs.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    SResCost c;
    c.Resource = StreamRead<uint8_t>(in);
    c.Amount = StreamRead<uint16_t>(in);
    costs.push_back(c);
  }
  return costs;
}
