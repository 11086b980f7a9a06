/*
 * Holds quest entries in a map ordered by id, together with the random generator that draws their
 * generic rewards. SetState builds an entry at the first mention of a quest, and CountKill then
 * raises its counters for as long as its state is active. The generator is part of the table's
 * state: Save and WriteCrc put it after the entries and Load takes it up again, so that later
 * draws go on from the same point. The stream carries no field tags, so Save and Load must keep
 * the same order and widths.
 */
#include "rpg/RPGQuest.h"

#include "base/DbgAssert.h"
#include "res/ResQuest.h"
#include "rpg/RPGGameData.h"
#include "rpg/RPGStream.h"

namespace {

// Save writes this number, while Load also takes 1. A change of the stored layout needs a new
// number and a branch for it in Load.
constexpr uint8_t kQuestVersion = 2;
// Quest id, state, reward count, counter count.
constexpr uint32_t kMinEntryBytes = 4 + 1 + 2 + 2;
// Type, item id, generic id, count.
constexpr uint32_t kRewardBytes = 1 + 4 + 14 + 2;
// Unit id and kind, target, count.
constexpr uint32_t kCounterBytes = 8 + 2 + 2;

// A reward item: 8-bit type, u32 id, the generic id, u16 count (stored form
// and checksum alike; the generic id writes its own fields of each).
void WriteReward(CBaseStreamOutput& out, const CResItemSlot& item) {
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(item.ItemType));
  StreamWrite<uint32_t>(out, item.ItemID);
  item.GenericItem.Save(out);
  StreamWrite<uint16_t>(out, item.Count);
}
// Must feed the same fields in the same order as the stream form above; only the generic id is
// written by a different call.
void WriteReward(CBaseChecksum32& crc, const CResItemSlot& item) {
  StreamWrite<uint8_t>(crc, static_cast<uint8_t>(item.ItemType));
  StreamWrite<uint32_t>(crc, item.ItemID);
  item.GenericItem.WriteCrc(crc);
  StreamWrite<uint16_t>(crc, item.Count);
}

}  // namespace

uint32_t CRPGQuest::GetState(uint32_t questId) const {
  const auto it = m_entries.find(questId);
  return it == m_entries.end() ? 0 : it->second.State;
}

bool CRPGQuest::SetState(uint32_t questId, uint32_t state, uint8_t /*productBits*/) {
  const auto it = m_entries.find(questId);
  // Only the state changes here: rewards and kill counts stay and nothing is drawn, so repeated
  // calls cannot shift the generator.
  if (it != m_entries.end()) {
    it->second.State = state;
    return true;
  }
  const SResQuest* quest = RPGFindQuest(questId);
  if (!quest) return false;
  SRPGQuestEntry entry;
  for (const SResQuestRewardItem& reward : quest->GetRewardItems()) {
    // A reward with an item id is fixed and needs no draw. The others draw in list order, which
    // has to stay the same for equal seeds to give equal rewards.
    if (reward.ItemID != 0) {
      entry.RewardItems.emplace_back(CResItemSlot::kEquipment, reward.ItemID, CResGenericItemID(), 1);
      continue;
    }
    const CResGenericItemID drawn = RPGDrawGenericItem(reward.Level, reward.Kind, m_random);
    // An incomplete draw adds no reward, so an entry can hold fewer items than its record lists.
    if (drawn.IsComplete()) entry.RewardItems.emplace_back(CResItemSlot::kGeneric, 0, drawn, 1);
  }
  for (const auto& [unit, target] : quest->GetRewardUnits()) entry.KillCounters.emplace(unit, SRPGKillCounter{target, 0});
  entry.State = state;
  m_entries.emplace(questId, std::move(entry));
  return true;
}

const std::vector<CResItemSlot>& CRPGQuest::GetRewardEquipment(uint32_t questId) const {
  const auto it = m_entries.find(questId);
  if (it != m_entries.end()) return it->second.RewardItems;
  BaseAssertMsg("RPGQuest", __LINE__, "", "CRPGQuest::GetRewardEquipment: quest not found (ID: %u)", questId);
  // Static, so that the reference handed out stays valid after the return.
  static const std::vector<CResItemSlot> none;
  return none;
}

std::vector<std::pair<uint32_t, SRPGKillCounter>> CRPGQuest::CountKill(const CResUnitID& unit) {
  std::vector<std::pair<uint32_t, SRPGKillCounter>> counted;
  for (auto& [questId, entry] : m_entries) {
    if (entry.State != kStateActive) continue;
    const auto it = entry.KillCounters.find(unit);
    // A counter stops at its target. With target 3 and count 2, this kill makes it 3 and is
    // reported; the next one is skipped.
    if (it == entry.KillCounters.end() || it->second.Count >= it->second.Target) continue;
    ++it->second.Count;
    // Copied after the increment, so the caller sees the new count.
    counted.emplace_back(questId, it->second);
  }
  return counted;
}

void CRPGQuest::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != 2) throw RPGVersionError("CRPGQuest::Load", version);
  const uint16_t count = RPGReadCount(in, kMinEntryBytes);
  // Everything is read into locals first; an exception on the way leaves the table and its
  // generator as they were.
  Entries loaded;
  for (uint16_t i = 0; i < count; ++i) {
    const uint32_t questId = StreamRead<uint32_t>(in);
    SRPGQuestEntry entry;
    entry.State = StreamRead<uint8_t>(in);
    const uint16_t rewards = RPGReadCount(in, kRewardBytes);
    for (uint16_t r = 0; r < rewards; ++r) {
      CResItemSlot item;
      item.ItemType = StreamRead<uint8_t>(in);
      item.ItemID = StreamRead<uint32_t>(in);
      item.GenericItem.Load(in);
      item.Count = StreamRead<uint16_t>(in);
      entry.RewardItems.push_back(item);
    }
    const uint16_t counters = RPGReadCount(in, kCounterBytes);
    for (uint16_t c = 0; c < counters; ++c) {
      CResUnitID unit;
      unit.Load(in);
      SRPGKillCounter counter;
      counter.Target = StreamRead<uint16_t>(in);
      counter.Count = StreamRead<uint16_t>(in);
      entry.KillCounters.emplace(unit, counter);
    }
    loaded.emplace(questId, std::move(entry));
  }
  // Version 1 holds no generator state, so the present generator is kept in that case.
  CGtRandom random = m_random;
  if (version == 2) random.LoadState(in);
  // merge moves over only the ids that the table lacks, whereas the generator below is replaced as
  // a whole.
  m_entries.merge(loaded);
  m_random = random;
}

void CRPGQuest::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kQuestVersion);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_entries.size()));
  for (const auto& [questId, entry] : m_entries) {
    StreamWrite<uint32_t>(out, questId);
    StreamWrite<uint8_t>(out, static_cast<uint8_t>(entry.State));
    StreamWrite<uint16_t>(out, static_cast<uint16_t>(entry.RewardItems.size()));
    for (const CResItemSlot& item : entry.RewardItems) WriteReward(out, item);
    StreamWrite<uint16_t>(out, static_cast<uint16_t>(entry.KillCounters.size()));
    for (const auto& [unit, counter] : entry.KillCounters) {
      unit.Save(out);
      StreamWrite<uint16_t>(out, counter.Target);
      StreamWrite<uint16_t>(out, counter.Count);
    }
  }
  m_random.SaveState(out);
}

void CRPGQuest::WriteCrc(CBaseChecksum32& crc) const {
  // Differs from the saved record: the state goes in with 32 bits, and the lengths of the reward
  // and counter lists are left out. A field added to Save has to be added here separately.
  StreamWrite<uint32_t>(crc, static_cast<uint32_t>(m_entries.size()));
  for (const auto& [questId, entry] : m_entries) {
    StreamWrite<uint32_t>(crc, questId);
    StreamWrite<uint32_t>(crc, entry.State);
    for (const CResItemSlot& item : entry.RewardItems) WriteReward(crc, item);
    for (const auto& [unit, counter] : entry.KillCounters) {
      unit.Save(crc);
      StreamWrite<uint16_t>(crc, counter.Target);
      StreamWrite<uint16_t>(crc, counter.Count);
    }
  }
  m_random.WriteCrc(crc);
}

// The entries are not printed one by one; the text has the checksum line and the generator.
void CRPGQuest::Dump(CBaseStreamTextOutput& out) const {
  out.Write("# CRPGQuest #\n");
  RPGDumpUInt(out, "Crc: ", RPGCrcOf(*this));
  m_random.Dump(out);
  out.Write("# \\CRPGQuest #\n");
}
