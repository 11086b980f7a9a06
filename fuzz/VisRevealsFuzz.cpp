// The fog of war's revealed areas from savegames: the first byte picks the
// visual main's state version (0 or 1), the rest is the block. A block loads
// whole or is refused with the stream's error and no change; what loaded
// saves as version 2 and reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/GeoVector3.h"
#include "geo/TrnHeightField.h"
#include "trn/TrnCoverageMap.h"
#include "vis/render/VisFOW.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const CTrnHeightField heights(8, 8);
  static CTrnCoverageMap* const grid = [] {
    auto* g = new CTrnCoverageMap;
    g->Init(heights, nullptr);
    return g;
  }();
  CVisFOW fow(nullptr, *grid, 1.0f, 1.0f);
  fow.AddReveal(5, {1, 0, 1}, 2, 3);
  CBaseMemoryStreamInput in(data + 1, static_cast<uint32_t>(size - 1), false);
  try {
    fow.LoadReveals(in, data[0] & 1);
  } catch (const CBaseStreamException&) {
    if (fow.GetReveals().size() != 1 || fow.GetReveals().at(5).size() != 1) std::abort();
    return 0;
  }
  CBaseMemoryStreamOutput out;
  fow.SaveReveals(out);
  CVisFOW again(nullptr, *grid, 1.0f, 1.0f);
  CBaseMemoryStreamInput back(out.GetData(), static_cast<uint32_t>(out.GetSize()), false);
  again.LoadReveals(back, 1);
  CBaseMemoryStreamOutput twice;
  again.SaveReveals(twice);
  if (twice.GetSize() != out.GetSize() || std::memcmp(twice.GetData(), out.GetData(), out.GetSize()) != 0)
    std::abort();
  return 0;
}
