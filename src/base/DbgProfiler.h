#pragma once
// The debug tools' sampling profiler: code opens a sample under a label and
// closes it; per label the profiler counts the closed samples and their
// clock ticks since the last reset. The profiler page reads and resets it
// once per drawn frame. Main thread only. Headless, so that the simulation
// may sample its sections; it never feeds back into the game.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/BaseSingleton.h"

namespace plat {
class IPlatClock;
}

// The labels the profiler page looks for. A label is the address of its text,
// so every measuring site uses these constants.
extern const char kDbgProfVisUpdate[];
extern const char kDbgProfVisRender[];
extern const char kDbgProfAI[];
extern const char kDbgProfCombat[];
extern const char kDbgProfScript[];
extern const char kDbgProfPathScheduler[];
// The path searches and the computer player's decisions.
extern const char kDbgProfCalcBestBuildPos[];
extern const char kDbgProfCalcPathLength[];
extern const char kDbgProfCalcPathLengthToBlockingObject[];
extern const char kDbgProfCalcWayPoints[];
extern const char kDbgProfCalcWayPointsAi[];
extern const char kDbgProfHLP[];
extern const char kDbgProfHLPRange[];
extern const char kDbgProfLLP[];
extern const char kDbgProfLLPRange[];
extern const char kDbgProfAiClanTrigger[];
extern const char kDbgProfAiConstructionDecide[];
extern const char kDbgProfAiMilitaryDecide[];
extern const char kDbgProfAiMilitaryClockworkDecide[];
extern const char kDbgProfAiPlaceBuilding[];
extern const char kDbgProfAiGroupTrigger[];
extern const char kDbgProfAiAttackDecideGroup[];
extern const char kDbgProfAiConstructDecideGroup[];
extern const char kDbgProfAiGatherDecideGroup[];

class CDbgProfiler : public CBaseSingletonT<CDbgProfiler> {
 public:
  struct SEntry {
    uint32_t calls = 0;
    int64_t ticks = 0;
  };
  using EntryMap = std::unordered_map<const char*, SEntry>;

  void BeginSample(const char* label);
  // Closes the newest open sample: one call and (now - start) ticks to its
  // label; without an open sample nothing happens.
  void EndSample();
  const EntryMap& GetEntries() const { return m_entries; }
  // Ticks per second of the clock.
  int64_t GetFrequency() const { return m_frequency; }
  // Every entry goes; open samples stay open.
  void Reset();
  size_t GetOpenSampleCount() const { return m_open.size(); }

  // The clock of profilers created from now on; null restores the monotonic clock.
  static void SetClock(plat::IPlatClock* clock);

 private:
  friend class CBaseSingletonT<CDbgProfiler>;
  CDbgProfiler();

  struct SOpen {
    const char* label;
    int64_t start;
  };
  plat::IPlatClock* m_clock;
  EntryMap m_entries;
  std::vector<SOpen> m_open;
  int64_t m_frequency = 0;
};

// Samples its scope under a label.
class CDbgProfileScope {
 public:
  explicit CDbgProfileScope(const char* label) { CDbgProfiler::Instance()->BeginSample(label); }
  ~CDbgProfileScope() { CDbgProfiler::Instance()->EndSample(); }
  CDbgProfileScope(const CDbgProfileScope&) = delete;
  CDbgProfileScope& operator=(const CDbgProfileScope&) = delete;
};
