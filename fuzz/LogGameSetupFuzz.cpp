// The game-setup record as replays store it: what reads must store, and what
// is stored must read back to the same bytes. (The first store may differ
// from the input: older team records load with the kinds of the standard
// teams replaced.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "base/BaseMemoryStream.h"
#include "log/LogGameSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  SGameSetup setup;
  try {
    setup.Load(in);
  } catch (const std::exception&) {
    return 0;
  }
  CBaseMemoryStreamOutput first;
  setup.Save(first);
  CBaseMemoryStreamInput stored(first.GetData(), first.GetSize(), false);
  SGameSetup normalised(stored);
  CBaseMemoryStreamOutput once;
  normalised.Save(once);
  CBaseMemoryStreamInput again(once.GetData(), once.GetSize(), false);
  SGameSetup back(again);
  CBaseMemoryStreamOutput twice;
  back.Save(twice);
  if (twice.GetSize() != once.GetSize() || std::memcmp(twice.GetData(), once.GetData(), once.GetSize()) != 0) {
    std::abort();
  }
  return 0;
}
