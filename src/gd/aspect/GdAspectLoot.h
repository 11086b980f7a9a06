#pragma once
// What an entity leaves to be looted (a dead figure's drop, a chest): the loot
// table of possible drops with their chances, and the slots actually there,
// rolled from the table with the game's random generator. Map files keep the
// table, savegames the table and the slots. Who is looting and whether the
// figure is lootable directly are never stored.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "gd/aspect/GdAspect.h"
#include "res/ResItemSlot.h"

// One row of a loot table.
struct SGdLootEntry {
  // Percent: the row drops when a draw 0..100 is not above it.
  uint8_t Chance = 100;
  // CResItemSlot item type: 1 equipment, 2 generic (rolled), 3 miscellaneous.
  uint8_t Kind = 0;
  uint32_t ItemId = 0;    // kinds 1 and 3
  uint16_t Level = 0;     // kind 2: the level asked of the generator
  uint32_t ItemKind = 0;  // kind 2: the item kind asked of the generator

  bool operator==(const SGdLootEntry&) const = default;
};

class CGdAspectLoot : public CGdAspect {
 public:
  static constexpr uint8_t kMapVersion = 2;
  static constexpr uint8_t kSaveVersion = 1;
  // Records count rows and slots in one byte. Rows beyond this are refused
  // when added; every slot comes from a row, so slots never exceed it either.
  static constexpr size_t kMaxRows = 255;

  using SlotMap = std::map<uint16_t, CResItemSlot>;

  explicit CGdAspectLoot(CGdEntity* owner);
  // The record after the aspect type. Map files: version 2, or version 1
  // (every row always drops; its stored slots are passed over); another
  // version reads nothing more. Savegames: version 1, else std::runtime_error.
  CGdAspectLoot(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  // Tells the owner's positioned listeners that the loot is gone.
  ~CGdAspectLoot() override;

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  // Rolls the slots anew: one draw 0..100 for every row, dropping or not, and
  // for a dropping generic row the generator's own draws. Slots are numbered
  // from 0 in row order. The parameter is the game's loot setting byte.
  void CreateLoot(uint8_t parameter);

  // False (and nothing added) when the table is full.
  bool AddLootEntry(const SGdLootEntry& entry);
  // Appends in order while there is room; the number of rows added.
  size_t AddLootEntries(const std::vector<SGdLootEntry>& entries);
  void RemoveGenericEntries();
  void RemoveEntriesOfItem(uint32_t itemId);
  const std::vector<SGdLootEntry>& GetLootTable() const { return m_table; }
  bool IsLootTableEmpty() const { return m_table.empty(); }

  // The slot must exist (callers ask HasLootSlot first); a missing one is a
  // failed assertion and answers an empty slot.
  const CResItemSlot& GetLootSlot(uint16_t slot) const;
  bool HasLootSlot(uint16_t slot) const { return m_slots.count(slot) != 0; }
  void RemoveLootSlot(uint16_t slot) { m_slots.erase(slot); }
  void RemoveGenericSlots();
  void RemoveSlotsOfItem(uint32_t itemId);
  // Drops empty slots and numbers the rest 0, 1, 2 ... in slot order.
  void RenumberSlots();
  const SlotMap& GetSlots() const { return m_slots; }
  bool IsEmpty() const { return m_slots.empty(); }

  // Empties table and slots.
  void Clear();

  // The id of the player looting now; 0 for none.
  uint32_t GetCurrentLooter() const { return m_currentLooter; }
  void SetCurrentLooter(uint32_t playerId) { m_currentLooter = playerId; }
  uint8_t GetLootableDirectly() const { return m_lootableDirectly; }
  void SetLootableDirectly(uint8_t value) { m_lootableDirectly = value; }

 private:
  uint32_t m_currentLooter = 0;
  std::vector<SGdLootEntry> m_table;
  SlotMap m_slots;
  uint8_t m_lootableDirectly = 1;
};
