#pragma once
// Which weather the map shows. Every 300 steps the manager may switch, at
// random, to another weather of the map's table, with a transition of 300
// steps; scripts set a weather directly with their own transition time and may
// lock it. Only names and steps are kept: the visual world polls the current
// name and the transition progress and blends the looks itself.

#include <cstdint>
#include <string>
#include <vector>

#include "gd/core/GdTriggerBase.h"

class CBaseStreamOutput;
class CCnkFileInput;
class CCnkFileOutput;

struct SGdWeatherEntry {
  std::string Name;
  // Taken with probability (Chance + 1) / 101 when examined.
  uint8_t Chance = 0;

  bool operator==(const SGdWeatherEntry&) const = default;
};

inline constexpr uint16_t kGdChunkWeather = 1019;

class CGdWeatherManager : public CGdTriggerBase {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kReasonCheck = 23;       // periodic, 300 steps ahead
  static constexpr uint32_t kReasonTransition = 24;  // every step while a transition runs
  static constexpr uint32_t kPeriod = 300;

  // No table, no weather, nothing scheduled.
  CGdWeatherManager();
  // Reads chunk 1019 when the container has it (mode 1 map, 2 savegame).
  CGdWeatherManager(CCnkFileInput& container, uint32_t mode);
  ~CGdWeatherManager() override;

  int Trigger(uint32_t reason) override;
  // Writes chunk 1019: the table in map files, the whole state in savegames.
  void Save(CCnkFileOutput& container, uint32_t mode) const;
  // The savegame fields without version and trigger block.
  void WriteState(CBaseStreamOutput& out) const;

  // A script's change: any name, a lock against random changes, a transition
  // of duration / 100 steps.
  void SetWeather(const std::string& name, uint32_t lock, uint32_t durationMs);
  // May start a random change (see the periodic check); true when it did.
  bool TryChange();

  std::string GetCurrentWeather() const { return m_current; }
  std::string GetPreviousWeather() const { return m_previous; }
  // 0 at the start (and without a transition) rising to 1 at its end.
  float GetTransitionProgress() const;
  uint32_t GetLocked() const { return m_locked; }
  uint32_t GetTransitionStart() const { return m_transitionStart; }
  uint32_t GetTransitionEnd() const { return m_transitionEnd; }

  const std::vector<SGdWeatherEntry>& GetWeatherTable() const { return m_table; }
  const SGdWeatherEntry& GetWeatherEntry(uint8_t index) const { return m_table.at(index); }
  void AddWeatherEntry(const SGdWeatherEntry& entry) { m_table.push_back(entry); }
  void SetWeatherEntry(uint8_t index, const SGdWeatherEntry& entry) { m_table.at(index) = entry; }
  void RemoveWeatherEntry(uint8_t index) {
    if (index < m_table.size()) m_table.erase(m_table.begin() + index);
  }
  void ClearWeatherTable() { m_table.clear(); }

 private:
  uint32_t m_locked = 0;
  uint32_t m_transitionStart = 0;
  uint32_t m_transitionEnd = 0;
  std::string m_current;
  std::string m_previous;
  std::vector<SGdWeatherEntry> m_table;
};
