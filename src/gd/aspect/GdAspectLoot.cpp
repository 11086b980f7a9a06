/*
 * Keeps a table of possible drops and rolls it into numbered slots that can then be looted. Rows
 * come from a record or AddLootEntry; CreateLoot replaces the slots with a new roll, after which
 * slots are read and removed by number. Removing slots leaves gaps in the numbering until
 * RenumberSlots closes them. Table and slots are independent after the roll: taking a row out does
 * not touch a slot already rolled from it.
 */
#include "gd/aspect/GdAspectLoot.h"

#include <algorithm>
#include <string>

#include "base/BaseStream.h"
#include "base/DbgAssert.h"
#include "base/DbgLogger.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityPositioned.h"
#include "res/ResMain.h"

namespace {

// Sizes of the stored records, field by field: 12 bytes for a row, 11 without its chance, 14 for a
// generic item id and 23 for a slot. They must change together with the reads and writes below,
// since the length checks and SkipOldSlots rely on them.
constexpr uint64_t kRowBytes = 1 + 1 + 4 + 2 + 4;
constexpr uint64_t kOldRowBytes = 1 + 4 + 2 + 4;
constexpr uint64_t kGenericIdBytes = 4 + 4 + 4 + 2;
constexpr uint64_t kSlotBytes = 2 + 1 + 4 + kGenericIdBytes + 2;

void WriteRows(CBaseStreamOutput& out, const std::vector<SGdLootEntry>& rows) {
  // The count fits one byte because AddLootEntry stops at kMaxRows; a larger table would be
  // written with a wrapped count.
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(rows.size()));
  for (const SGdLootEntry& row : rows) {
    StreamWrite<uint8_t>(out, row.Chance);
    StreamWrite<uint8_t>(out, row.Kind);
    StreamWrite<uint32_t>(out, row.ItemId);
    StreamWrite<uint16_t>(out, row.Level);
    StreamWrite<uint32_t>(out, row.ItemKind);
  }
}

// Rows without a chance (the older map record) always drop.
std::vector<SGdLootEntry> ReadRows(CBaseStreamInput& in, bool withChance) {
  const uint8_t count = StreamRead<uint8_t>(in);
  // Checked before the vector is sized and filled: 10 rows need 120 bytes with chances and 110
  // without.
  StreamCheckRemaining(in, count * (withChance ? kRowBytes : kOldRowBytes));
  std::vector<SGdLootEntry> rows(count);
  for (SGdLootEntry& row : rows) {
    row.Chance = withChance ? StreamRead<uint8_t>(in) : 100;
    row.Kind = StreamRead<uint8_t>(in);
    row.ItemId = StreamRead<uint32_t>(in);
    row.Level = StreamRead<uint16_t>(in);
    row.ItemKind = StreamRead<uint32_t>(in);
  }
  return rows;
}

void SkipOldSlots(CBaseStreamInput& in) {
  const uint8_t count = StreamRead<uint8_t>(in);
  StreamCheckRemaining(in, count * kSlotBytes);
  // Reads the old slots byte by byte, 69 bytes for three of them, so the stream ends up behind the
  // record and whatever follows is read from the right place.
  for (uint32_t i = 0; i < count * kSlotBytes; ++i) StreamRead<uint8_t>(in);
}

}  // namespace

CGdAspectLoot::CGdAspectLoot(CGdEntity* owner) : CGdAspect(owner, kGdAspectTypeLoot) {}

CGdAspectLoot::CGdAspectLoot(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                             CGdListenerLoadSaveLoad* load)
    : CGdAspect(owner, kGdAspectTypeLoot, in, mode, load) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (mode == kGdModeSavegame) {
    if (version != kSaveVersion) {
      GdThrowRecordVersion("CGdAspectLoot::CGdAspectLoot", mode, version, kSaveVersion, ")");
    }
    m_table = ReadRows(in, true);
    const uint8_t count = StreamRead<uint8_t>(in);
    StreamCheckRemaining(in, count * kSlotBytes);
    for (uint8_t i = 0; i < count; ++i) {
      const uint16_t number = StreamRead<uint16_t>(in);
      CResItemSlot slot;
      slot.ItemType = StreamRead<uint8_t>(in);
      slot.ItemID = StreamRead<uint32_t>(in);
      slot.GenericItem.Load(in);
      slot.Count = StreamRead<uint16_t>(in);
      // Stored under its saved number, so gaps left by looted slots survive a savegame. If a
      // number occurs twice, the later slot wins.
      m_slots[number] = slot;
    }
    return;
  }
  switch (version) {
    case kMapVersion:
      m_table = ReadRows(in, true);
      break;
    case 1:
      // Maps of this version stored rolled slots too; a game rolls its own.
      m_table = ReadRows(in, false);
      SkipOldSlots(in);
      break;
    default:
      CDbgLogger::Instance()->LogFormatted(kLogWarn, "GD", "[%i] CGdAspectLoot: map record of version %u read as empty",
                                           static_cast<int>(GdCurrentStep()), unsigned(version));
  }
}

CGdAspectLoot::~CGdAspectLoot() {
  if (CGdEntity* owner = GetOwner()) {
    // Listeners are given the entity, not this aspect, which is already being destroyed.
    GdNotifyPositionedListeners(*owner, [owner](CGdEntityPositionedListener& l) { l.OnLootRemoved(owner); });
  }
}

void CGdAspectLoot::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  if (mode != kGdModeSavegame) {
    StreamWrite<uint8_t>(out, kMapVersion);
    WriteRows(out, m_table);
    return;
  }
  StreamWrite<uint8_t>(out, kSaveVersion);
  WriteRows(out, m_table);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_slots.size()));
  for (const auto& [number, slot] : m_slots) {
    StreamWrite<uint16_t>(out, number);
    StreamWrite<uint8_t>(out, static_cast<uint8_t>(slot.ItemType));
    StreamWrite<uint32_t>(out, slot.ItemID);
    slot.GenericItem.Save(out);
    StreamWrite<uint16_t>(out, slot.Count);
  }
}

void CGdAspectLoot::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  // Of this class's own data only the looter enters the checksum; the table and the slots do not.
  StreamWrite<uint32_t>(out, m_currentLooter);
}

void CGdAspectLoot::Dump(CBaseStreamTextOutput& out) {
  out.Write("# AspectLoot #\n");
  CGdAspect::Dump(out);
  GdDumpLine(out, "CurrentLooter ", uint32_t{m_currentLooter});
  out.Write("# \\AspectLoot #\n");
}

void CGdAspectLoot::CreateLoot(uint8_t /*parameter*/) {
  m_slots.clear();
  CGtRandom& random = GdRequireRandom("CGdAspectLoot::CreateLoot");
  uint16_t next = 0;
  for (const SGdLootEntry& row : m_table) {
    // Drawn for every row, so the generator's course depends on the table's
    // length and not on what dropped.
    if (random.Next(100) > row.Chance) continue;
    switch (row.Kind) {
      case CResItemSlot::kEquipment:
      case CResItemSlot::kMisc:
        m_slots.emplace(next++, CResItemSlot(row.Kind, row.ItemId, CResGenericItemID(), 1));
        break;
      case CResItemSlot::kGeneric: {
        const CResGenericItemID item = CResMain::Instance()->ItemGenericGetRandom(0, row.Level, row.ItemKind, random);
        // An incomplete result uses up no slot number, so a fresh roll is numbered without gaps.
        if (item.IsComplete()) m_slots.emplace(next++, CResItemSlot(CResItemSlot::kGeneric, 0, item, 1));
        break;
      }
      default:
        break;
    }
  }
}

bool CGdAspectLoot::AddLootEntry(const SGdLootEntry& entry) {
  if (m_table.size() >= kMaxRows) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GD",
                                         "[%i] CGdAspectLoot: loot table full, row dropped (Entity: %u)",
                                         static_cast<int>(GdCurrentStep()), GetOwnerRef().id);
    return false;
  }
  m_table.push_back(entry);
  return true;
}

size_t CGdAspectLoot::AddLootEntries(const std::vector<SGdLootEntry>& entries) {
  size_t added = 0;
  for (const SGdLootEntry& entry : entries) {
    // Stops at the first refusal, as a full table would refuse the rest too. With 250 rows present
    // and 10 offered, 5 are added and 5 is returned.
    if (!AddLootEntry(entry)) break;
    ++added;
  }
  return added;
}

void CGdAspectLoot::RemoveGenericEntries() {
  std::erase_if(m_table, [](const SGdLootEntry& row) { return row.Kind == CResItemSlot::kGeneric; });
}

void CGdAspectLoot::RemoveEntriesOfItem(uint32_t itemId) {
  // Compares the id whatever the row's kind, so an itemId of 0 also removes generic rows that kept
  // the default id.
  std::erase_if(m_table, [itemId](const SGdLootEntry& row) { return row.ItemId == itemId; });
}

const CResItemSlot& CGdAspectLoot::GetLootSlot(uint16_t slot) const {
  auto it = m_slots.find(slot);
  if (it != m_slots.end()) return it->second;
  BaseAssertMsg("GdAspectLoot", 296, "", "CGdAspectLoot::GetLootSlot: illegal slot (Slot: %u)", unsigned(slot));
  // Static, so the returned reference stays valid after the call. A reference to a real slot lasts
  // only until that slot is erased or the slots are rolled anew.
  static const CResItemSlot empty;
  return empty;
}

void CGdAspectLoot::RemoveGenericSlots() {
  std::erase_if(m_slots, [](const auto& entry) { return entry.second.ItemType == CResItemSlot::kGeneric; });
}

void CGdAspectLoot::RemoveSlotsOfItem(uint32_t itemId) {
  // Generic slots made by CreateLoot carry the id 0, so an itemId of 0 removes them as well.
  std::erase_if(m_slots, [itemId](const auto& entry) { return entry.second.ItemID == itemId; });
}

void CGdAspectLoot::RenumberSlots() {
  // Built beside the old map, since changing keys while walking it would disturb the walk. Slots
  // 0, 2 and 5 with 2 empty become 0 and 1.
  SlotMap renumbered;
  uint16_t next = 0;
  for (const auto& [number, slot] : m_slots) {
    if (slot.ItemType != CResItemSlot::kEmpty) renumbered.emplace(next++, slot);
  }
  m_slots = std::move(renumbered);
}

// The current looter and the directly lootable flag keep their values.
void CGdAspectLoot::Clear() {
  m_table.clear();
  m_slots.clear();
}
