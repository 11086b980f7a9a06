#pragma once
// The game-load targets' common part. An input's first byte chooses map (bit 0
// clear) or savegame (set); the rest is the file, which goes through the game
// root (every chunk of the world state, the factories, the listener links)
// from a file in the target's scratch folder and then runs a step. Bad data
// must end in an exception with the half-built game destroyed, never a crash,
// a leak or a huge allocation. Listener reports are answered with Ignore, as a
// player under a debugger might, so that the load goes on past them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "FuzzGoOn.h"
#include "base/CnkFileInput.h"
#include "gd/GdMain.h"

// The load alone, as the targets read an input: "" when the game loaded
// whole and stepped, else the error that ended it (the seeds' tests check
// their seeds with it).
inline std::string FuzzLoadGameFile(const uint8_t* data, size_t size, const std::filesystem::path& file) {
  if (size < 1) return "empty";
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  try {
    CCnkFileInput container(file.string());
    CGdMain game(container, (data[0] & 1) ? 2 : 1, 1, nullptr, 7);
    game.Step(1);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

inline void FuzzLoadGame(const uint8_t* data, size_t size, const std::filesystem::path& file) {
  FuzzGoOnAfterAssertions();
  const std::string error = FuzzLoadGameFile(data, size, file);
  // MB2_FUZZ_VERBOSE tells why an input (a seed, say) ended its load.
  if (!error.empty() && std::getenv("MB2_FUZZ_VERBOSE")) std::fprintf(stderr, "load ended: %s\n", error.c_str());
}
