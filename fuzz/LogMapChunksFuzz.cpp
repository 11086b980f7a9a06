// The team setups (chunk 9000) and the map description (chunk 9010) of maps
// and savegames; the first byte chooses the chunk. What reads must store, and
// once stored in the current version, read back alike (older records change
// on the way: team kinds and colours are filled in).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "base/BaseMemoryStream.h"
#include "log/LogTeamSetup.h"

namespace {
template <class T>
void RoundTrip(const uint8_t* data, size_t size) {
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  T value;
  try {
    value.Read(in);
  } catch (const std::exception&) {
    return;
  }
  CBaseMemoryStreamOutput first;
  value.Write(first);
  CBaseMemoryStreamInput firstIn(first.GetData(), first.GetSize(), false);
  T current;
  current.Read(firstIn);
  CBaseMemoryStreamOutput once;
  current.Write(once);
  CBaseMemoryStreamInput again(once.GetData(), once.GetSize(), false);
  T back;
  back.Read(again);
  CBaseMemoryStreamOutput twice;
  back.Write(twice);
  if (twice.GetSize() != once.GetSize() || std::memcmp(twice.GetData(), once.GetData(), once.GetSize()) != 0) {
    std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    RoundTrip<CLogMapDescription>(data + 1, size - 1);
  } else {
    RoundTrip<CLogTeamSetupList>(data + 1, size - 1);
  }
  return 0;
}
