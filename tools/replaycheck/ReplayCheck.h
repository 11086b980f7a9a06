#pragma once
// The replay checker's core: re-simulates a replay headless as fast as it
// can, with the per-step checksums of every category that the sync check
// compares, compares two such runs down to the first differing entity, and in
// serialization test mode saves and reloads the game every N steps to prove
// that a savegame continues exactly like the game it was taken from.
//
// It runs on whatever game content and plug-ins the caller installed: the
// tool installs the game's, the tests their own.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "log/LogClock.h"
#include "log/LogSync.h"

class CGdMain;
class CLogGameStart;

// The sums after one step: the generator's word, the eleven category hashes
// (in the sync record's memory order) and a full sum over all of them.
struct SReplaySums {
  uint32_t step = 0;
  uint16_t random = 0;
  uint32_t hashes[SLogSyncRecord::kHashCount] = {};
  uint32_t full = 0;

  bool operator==(const SReplaySums& o) const;
};

// Names of the categories, in the sync record's memory order.
const char* ReplayCategoryName(uint32_t hash);

// A category of a game as text: the dumps of its entities (the world's, the
// scripts' checksum), in id order.
std::string ReplayDumpCategory(CGdMain& main, uint32_t hash);
SReplaySums ReplayComputeSums(CGdMain& main);

// Where two runs part.
struct SReplayDifference {
  bool found = false;
  uint32_t step = 0;
  // The first differing hash in memory order; kHashCount for the generator
  // word, -1 when one run is longer than the other.
  int32_t hash = -1;
  // Filled by ReplayDiffDumps: the first differing line of the two dumps, the
  // entity it belongs to ("ID: n" of the enclosing entity), and the line
  // number (from 1).
  uint32_t line = 0;
  std::string entity;
  std::string lineA;
  std::string lineB;

  std::string Describe() const;
};

SReplayDifference ReplayCompare(const std::vector<SReplaySums>& a, const std::vector<SReplaySums>& b);
// Finds the first differing line of two category dumps.
void ReplayDiffDumps(const std::string& a, const std::string& b, SReplayDifference& difference);

// Run files: a header line naming the replay, then one line per step.
void ReplayWriteRun(const std::string& path, const std::string& replayPath, const std::vector<SReplaySums>& sums);
// Throws std::runtime_error naming the file and line when it cannot be read.
std::vector<SReplaySums> ReplayReadRun(const std::string& path, std::string* replayPath = nullptr);

// How many commands of each id a replay's steps hold, read from the file
// alone. A record that cannot be read, or an id without a record, throws a
// std::runtime_error naming the file and the step.
std::map<uint32_t, uint32_t> ReplayCountCommands(const std::string& replayPath);

// A difference found by the serialization test mode.
class CReplaySerializationError : public std::runtime_error {
 public:
  CReplaySerializationError(const std::string& what, SReplayDifference difference)
      : std::runtime_error(what), m_difference(std::move(difference)) {}
  const SReplayDifference& GetDifference() const { return m_difference; }

 private:
  SReplayDifference m_difference;
};

struct SReplayCheckOptions {
  std::string replayPath;
  // The folder the replay's map is found in ("" for the working folder).
  std::string mapFolder;
  // Save and reload every N steps (0: never).
  uint32_t serializationEvery = 0;
  // Stop after this step (0: at the replay's end).
  uint32_t lastStep = 0;
  // Where the serialization test mode keeps its savegames and dumps.
  std::string workFolder = ".";
};

// A replay run; steps one at a time on a clock of its own.
class CReplayRunner {
 public:
  explicit CReplayRunner(const SReplayCheckOptions& options);
  ~CReplayRunner();
  CReplayRunner(const CReplayRunner&) = delete;
  CReplayRunner& operator=(const CReplayRunner&) = delete;

  // Runs the next step; false at the replay's end (or after the last step
  // asked for). Throws CReplaySerializationError in serialization test mode.
  bool Step();
  // Runs to the end; the sums after every step.
  std::vector<SReplaySums> Run();
  uint32_t GetStep() const;
  CLogGameStart& Game() { return *m_game; }
  const std::vector<SReplaySums>& GetSums() const { return m_sums; }

 private:
  // Clock of the replay trigger: moved just past each step's due time.
  class CClock : public ILogClock {
   public:
    float GetTime() override { return time; }
    void Update() override {}
    float time = 0.0f;
  };

  void SaveAndReload();

  SReplayCheckOptions m_options;
  CClock m_clock;
  std::unique_ptr<CLogGameStart> m_game;
  std::vector<SReplaySums> m_sums;
};
