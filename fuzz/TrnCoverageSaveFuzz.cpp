// The fog of war's explored state from savegames: read whole into a map of
// the matching size, skipped (explored cleared) for another size, or refused
// with the stream's error; a refused record changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "geo/TrnHeightField.h"
#include "trn/TrnCoverageMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One map for the run: building one starts its helper team, which would be
  // most of an input's time. A load replaces the whole explored state, and
  // the marked cell is set again before each.
  static const CTrnHeightField heights(16, 8);
  static CTrnCoverageMap map;
  static const bool ready = (map.Init(heights, nullptr), true);
  (void)ready;
  map.Cell(3, 2).explored = 42;
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  try {
    map.Load(in);
  } catch (const CBaseStreamException&) {
    if (map.GetCell(3, 2).explored != 42) std::abort();
    return 0;
  }
  // What loaded saves back as the same record.
  CBaseMemoryStreamOutput out;
  map.Save(out);
  if (out.GetSize() != 12u + 16 * 8) std::abort();
  return 0;
}
