/*
 * Converts one remembered unit record to and from the byte stream. Save and Read mirror each other
 * field by field, while ReadOld takes just the common part that ReadCommon handles for both
 * readers. WriteCrc feeds the same values in an order of its own, so a new field touches Save,
 * Read and WriteCrc alike.
 */
#include "script/ScriptMainUnitInfo.h"

#include <bit>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspectLoot.h"

namespace {
// Bytes of one stored loot slot.
constexpr uint64_t kSlotSize = 1 + 4 + 4 + 2 + 4;

void WriteLoot(CBaseStreamOutput& out, const std::vector<SScriptLootSlot>& loot) {
  // A record never holds more slots than its one-byte count can name.
  const size_t count = loot.size() < SScriptUnitInformation::kMaxLoot ? loot.size() : SScriptUnitInformation::kMaxLoot;
  // Without the cap, 300 slots would wrap to a count of 44 with 300 slots behind it; with it, 255
  // are written and the last 45 dropped.
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const SScriptLootSlot& s = loot[i];
    StreamWrite<uint8_t>(out, s.dropChance);
    StreamWrite<uint32_t>(out, s.itemType);
    StreamWrite<uint32_t>(out, s.item);
    StreamWrite<uint16_t>(out, s.genericItemLevel);
    StreamWrite<uint32_t>(out, s.genericItemSkillId);
  }
}

SScriptUnitInformation ReadCommon(CBaseStreamInput& in) {
  SScriptUnitInformation info;
  info.team = StreamRead<uint32_t>(in);
  StreamReadString(in, info.playerkit);
  info.level = StreamRead<uint32_t>(in);
  // The float travels as its raw bits, 1.0f as 0x3F800000, so no rounding creeps in.
  info.angle = std::bit_cast<float>(StreamRead<uint32_t>(in));
  info.unitId.Load(in);
  return info;
}
}  // namespace

SScriptLootSlot ScriptLootSlot(const SGdLootEntry& entry) {
  return {entry.Chance, entry.Kind, entry.ItemId, entry.Level, entry.ItemKind};
}

SScriptUnitInformation SScriptUnitInformation::Read(CBaseStreamInput& in) {
  // Steps over the version byte, leaving the stream at the team, where ReadOld starts directly.
  StreamRead<uint8_t>(in);
  SScriptUnitInformation info = ReadCommon(in);
  const uint8_t count = StreamRead<uint8_t>(in);
  // Asked for before the list is sized: 3 slots need 3 * 15 = 45 more bytes.
  StreamCheckRemaining(in, count * kSlotSize);
  info.loot.resize(count);
  for (SScriptLootSlot& s : info.loot) {
    s.dropChance = StreamRead<uint8_t>(in);
    s.itemType = StreamRead<uint32_t>(in);
    s.item = StreamRead<uint32_t>(in);
    s.genericItemLevel = StreamRead<uint16_t>(in);
    s.genericItemSkillId = StreamRead<uint32_t>(in);
  }
  return info;
}

SScriptUnitInformation SScriptUnitInformation::ReadOld(CBaseStreamInput& in) { return ReadCommon(in); }

void SScriptUnitInformation::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<uint32_t>(out, team);
  StreamWriteString(out, playerkit);
  StreamWrite<uint32_t>(out, level);
  StreamWrite<uint32_t>(out, std::bit_cast<uint32_t>(angle));
  unitId.Save(out);
  WriteLoot(out, loot);
}

void SScriptUnitInformation::WriteCrc(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, team);
  StreamWriteString(out, playerkit);
  StreamWrite<uint32_t>(out, level);
  StreamWrite<uint32_t>(out, std::bit_cast<uint32_t>(angle));
  WriteLoot(out, loot);
  // The unit id comes last here and as two plain numbers, not through unitId.Save.
  StreamWrite<uint32_t>(out, unitId.GetID());
  StreamWrite<uint32_t>(out, unitId.GetKind());
}
