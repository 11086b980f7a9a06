// The game-setup record as replays store it: what reads must store, and what
// is stored must read back to the same bytes. (The first store may differ
// from the input: older team records load with the kinds of the standard
// teams replaced.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "FuzzSeeds.h"
#include "base/BaseMemoryStream.h"
#include "log/LogGameSetup.h"
#include "log/LogTeamSetup.h"

// Setups of one and of two players with a team of their own, by the record's
// writer.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzSeedList seeds;
  for (const bool computer : {false, true}) {
    SGameSetup setup;
    setup.GameMode = computer ? 3 : 1;
    CLogTeamSetup teams("setup");
    teams.AddTeam("left", 1);
    setup.TeamManager = teams.GetTeamManager();
    const CRPGData rpg;
    setup.Players.emplace_back("Human", 100, 1, 4, 0, 1, 1, rpg);
    if (computer) setup.Players.emplace_back("AI1", 101, 2, 4, 1, 1, 2, rpg);
    CBaseMemoryStreamOutput out;
    setup.Save(out);
    seeds.emplace_back(computer ? "two_players" : "one_player",
                       std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));
  }
  FuzzWriteSeeds(*argc, *argv, seeds);
  return 0;
}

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
