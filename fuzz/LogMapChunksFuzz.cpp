// The team setups (chunk 9000) and the map description (chunk 9010) of maps
// and savegames; the first byte chooses the chunk. What reads must store, and
// once stored in the current version, read back alike (older records change
// on the way: team kinds and colours are filled in).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "FuzzSeeds.h"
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

// A team setup list of two setups and a map description, by their writers
// (the first byte picks the reader).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  auto bytes = [](uint8_t kind, const auto& value) {
    CBaseMemoryStreamOutput out;
    StreamWrite<uint8_t>(out, kind);
    value.Write(out);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  };
  CLogTeamSetupList teams;
  CLogTeamSetup versus("versus");
  const uint8_t left = versus.AddTeam("left", 1);
  const uint8_t right = versus.AddTeam("right", 2);
  versus.TeamGet(left).Slots.push_back(SLogTeamSlot{"pl_Human", 0, 1, 1, "kit1"});
  versus.TeamGet(right).Slots.push_back(SLogTeamSlot{"pl_AI", 4, 2, 2, "kit2"});
  teams.Add(versus);
  teams.Add(CLogTeamSetup("empty"));
  CLogMapDescription description;
  description.SetKind(2);
  description.SetLabel("label");
  description.SetTitle("map_title");
  description.SetDescription("A map of two teams.");
  FuzzWriteSeeds(*argc, *argv, {{"teams", bytes(0, teams)}, {"description", bytes(1, description)}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    RoundTrip<CLogMapDescription>(data + 1, size - 1);
  } else {
    RoundTrip<CLogTeamSetupList>(data + 1, size - 1);
  }
  return 0;
}
