#pragma once
// Runs of the test game with the script runtime plugged in, summed step by
// step with the script state, for the determinism tests.

#include <cstdint>
#include <vector>

#include "base/BaseChecksum32.h"
#include "gd/core/GdScriptRuntime.h"
#include "support/GdTestGame.h"

inline CTestGame::SOptions ScriptTestSeed(uint32_t seed) {
  CTestGame::SOptions options;
  options.seed = seed;
  return options;
}

// The game's checksum after the next step, with the script state's.
inline uint32_t ScriptTestStep(CTestGame& game) {
  CBaseChecksum32 crc(game.Step());
  game.Main().GetScriptMain().WriteCrc(crc);
  return crc.GetValue();
}

inline std::vector<uint32_t> ScriptTestRun(CTestGame& game, uint32_t steps) {
  std::vector<uint32_t> sums;
  for (uint32_t i = 0; i < steps; ++i) sums.push_back(ScriptTestStep(game));
  return sums;
}
