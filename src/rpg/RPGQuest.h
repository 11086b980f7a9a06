#pragma once
// The quest table of a party: for every quest it has heard of, its state, the
// reward items fixed when the quest first appeared and the kill counters of
// its goals.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "gd/core/GtRandom.h"
#include "res/ResItemSlot.h"
#include "res/ResUnitID.h"
#include "rpg/RPGDataListener.h"

struct SRPGQuestEntry {
  uint32_t State = 0;  // 1 active (kills count), 2 completed; stored as a byte
  std::vector<CResItemSlot> RewardItems;
  std::map<CResUnitID, SRPGKillCounter> KillCounters;
};

class CRPGQuest {
 public:
  enum EState : uint32_t { kStateActive = 1, kStateCompleted = 2 };
  using Entries = std::map<uint32_t, SRPGQuestEntry>;

  // The generator only draws generic reward items.
  CRPGQuest() : m_random(0xF0F0) {}
  explicit CRPGQuest(uint32_t seed) : m_random(seed) {}

  const Entries& GetEntries() const { return m_entries; }
  // 0 for a quest the table does not hold.
  uint32_t GetState(uint32_t questId) const;
  // A known quest only changes its state. An unknown one is built from its
  // game-data record, drawing generic rewards from the table's generator, so
  // that the same seed and order of first mentions give the same rewards on
  // every peer. A quest the game data lacks is not entered: false.
  bool SetState(uint32_t questId, uint32_t state, uint8_t productBits);
  // A failed assertion for a quest not in the table, then an empty list.
  const std::vector<CResItemSlot>& GetRewardEquipment(uint32_t questId) const;
  // Counts one kill of the unit for every active quest, in ascending id, whose
  // counter of the unit is below its target; answers those counters.
  std::vector<std::pair<uint32_t, SRPGKillCounter>> CountKill(const CResUnitID& unit);
  void Reseed(uint32_t seed) { m_random.Reseed(seed); }
  const CGtRandom& GetRandom() const { return m_random; }

  // Version 2, and 1 without the generator; entries of quest ids already in
  // the table are dropped. Throws std::runtime_error on another version.
  void Load(CBaseStreamInput& in);
  void Save(CBaseStreamOutput& out) const;
  void WriteCrc(CBaseChecksum32& crc) const;
  void Dump(CBaseStreamTextOutput& out) const;

 private:
  Entries m_entries;
  CGtRandom m_random;
};
