/*
 * Stores spell ids under 16-bit slot numbers in an ordered map, so searches, gap finding, saving
 * and dumps all meet the lowest slot first. The spell memory adds a second map of recast steps
 * under the same slot numbers; callers ask for a step by spell id, which is first resolved to the
 * lowest slot holding it. Its record is the base record followed by a block with its own version
 * byte, so loading and saving must keep that order.
 */
#include "rpg/RPGSpellBase.h"

#include <string>

#include "base/BaseChecksum32.h"
#include "gd/core/GdDump.h"
#include "rpg/RPGStream.h"

namespace {

constexpr uint8_t kSpellVersion = 1;
constexpr uint8_t kRecastVersion = 1;
// Lets RPGReadCount refuse a count of 100, for example, when fewer than 600 bytes are left.
constexpr uint32_t kPairBytes = 6;  // u16 slot, u32 value

// Reads u16 count and the pairs into the map; present keys keep their value.
void LoadPairs(CBaseStreamInput& in, std::map<uint16_t, uint32_t>& pairs) {
  const uint16_t count = RPGReadCount(in, kPairBytes);
  for (uint16_t i = 0; i < count; ++i) {
    // Separate statements fix the read order, slot before value; as arguments of one call the two
    // reads could run in either order.
    const uint16_t slot = StreamRead<uint16_t>(in);
    const uint32_t value = StreamRead<uint32_t>(in);
    pairs.emplace(slot, value);
  }
}

void SavePairs(CBaseStreamOutput& out, const std::map<uint16_t, uint32_t>& pairs) {
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(pairs.size()));
  for (const auto& [slot, value] : pairs) {
    StreamWrite<uint16_t>(out, slot);
    StreamWrite<uint32_t>(out, value);
  }
}

}  // namespace

// No search for the id comes first, so adding a spell again puts it into a second slot.
uint16_t CRPGSpellBase::AddSpell(uint32_t spellId) {
  const uint16_t slot = FindFreeSlot();
  if (slot != kNoSlot) m_spells[slot] = spellId;
  return slot;
}

uint32_t CRPGSpellBase::RemoveSlot(uint16_t slot) {
  const auto it = m_spells.find(slot);
  if (it == m_spells.end()) return 0;
  // Copied out first, since erasing invalidates the iterator.
  const uint32_t spell = it->second;
  m_spells.erase(it);
  return spell;
}

bool CRPGSpellBase::RemoveSpell(uint32_t spellId) {
  for (auto it = m_spells.begin(); it != m_spells.end(); ++it) {
    if (it->second == spellId) {
      m_spells.erase(it);
      // Leaving at once keeps the loop from advancing the erased iterator; later slots with the
      // same spell stay.
      return true;
    }
  }
  return false;
}

uint16_t CRPGSpellBase::FindFreeSlot() const {
  if (m_spells.empty()) return 0;
  // Starting at -1 makes a missing slot 0 count as a gap: with slots 1 and 2, 1 - (-1) = 2 and the
  // answer is 0. With slots 0, 1 and 3, 3 - 1 = 2 and the answer is 2.
  int32_t previous = -1;
  for (const auto& entry : m_spells) {
    if (entry.first - previous > 1) return static_cast<uint16_t>(previous + 1);
    previous = entry.first;
  }
  // After slot 0xFFFF the number would wrap to 0 and merge into that slot.
  return previous == 0xFFFF ? kNoSlot : static_cast<uint16_t>(previous + 1);
}

// Covers the slot count and the slot numbers, not the spell ids.
void CRPGSpellBase::WriteCrc(CBaseChecksum32& crc) const {
  StreamWrite<uint32_t>(crc, static_cast<uint32_t>(m_spells.size()));
  for (const auto& entry : m_spells) StreamWrite<uint16_t>(crc, entry.first);
}

uint32_t CRPGSpellBase::GetSpell(uint16_t slot) const {
  const auto it = m_spells.find(slot);
  return it == m_spells.end() ? 0 : it->second;
}

CRPGSpellBase::Slots CRPGSpellBase::GetSlots(uint16_t first, uint16_t count) const {
  // Summed in 32 bits: first 0xFFF0 with count 0x20 ends at 0x10010, where 16 bits would wrap to
  // 0x10 and select nothing.
  const uint32_t end = uint32_t(first) + count;
  Slots slots;
  for (auto it = m_spells.lower_bound(first); it != m_spells.end() && it->first < end; ++it) slots.insert(*it);
  return slots;
}

void CRPGSpellBase::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kSpellVersion) throw RPGVersionError("CRPGSpellBase::Load", version);
  LoadPairs(in, m_spells);
}

void CRPGSpellBase::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kSpellVersion);
  SavePairs(out, m_spells);
}

void CRPGSpellBase::SetSlot(uint16_t slot, uint32_t spellId) { m_spells[slot] = spellId; }

uint16_t CRPGSpellBase::FindSpellSlot(uint32_t spellId) const {
  for (const auto& [slot, spell] : m_spells) {
    if (spell == spellId) return slot;
  }
  return kNoSlot;
}

void CRPGSpellBase::DumpSlots(CBaseStreamTextOutput& out, uint32_t crc) const {
  out.Write("# CRPGSpellBase #\n");
  RPGDumpUInt(out, "Crc: ", crc);
  RPGDumpUInt(out, "Size: ", static_cast<uint32_t>(m_spells.size()));
  for (const auto& [slot, spell] : m_spells) {
    out.Write("Slot, Spell : ");
    DumpWriteUInt16(out, slot);
    out.Write(", " + std::to_string(spell) + "\n");
  }
  out.Write("# CRPGSpellBase #\n");
}

void CRPGSpellBook::Dump(CBaseStreamTextOutput& out) const {
  const uint32_t crc = RPGCrcOf(*this);
  out.Write("# CRPGSpellBook #\n");
  RPGDumpUInt(out, "Crc: ", crc);
  DumpSlots(out, crc);
  out.Write("# CRPGSpellBook #\n");
}

uint16_t CRPGSpellMemory::AddSpell(uint32_t /*spellId*/) { return kNoSlot; }

void CRPGSpellMemory::Dump(CBaseStreamTextOutput& out) const {
  const uint32_t crc = RPGCrcOf(*this);
  out.Write("# CRPGSpellMemory #\n");
  RPGDumpUInt(out, "Crc: ", crc);
  DumpSlots(out, crc);
  RPGDumpUInt(out, "Size: ", static_cast<uint32_t>(m_recastSteps.size()));
  for (const auto& [slot, step] : m_recastSteps) {
    out.Write("Slot, ReCastStep: " + std::to_string(slot) + ", " + std::to_string(step) + "\n");
  }
  out.Write("# CRPGSpellMemory #\n");
}

void CRPGSpellMemory::WriteCrc(CBaseChecksum32& crc) const {
  CRPGSpellBase::WriteCrc(crc);
  // The checksum serves as an output stream here, so the steps enter it in their saved form: the
  // count, then each slot and value.
  SavePairs(crc, m_recastSteps);
}

void CRPGSpellMemory::Load(CBaseStreamInput& in) {
  CRPGSpellBase::Load(in);
  const uint8_t version = StreamRead<uint8_t>(in);
  // By now the base slots have been loaded, and they stay in the object when this throws.
  if (version != kRecastVersion) throw RPGVersionError("CRPGSpellMemory::Load", version);
  LoadPairs(in, m_recastSteps);
}

void CRPGSpellMemory::Save(CBaseStreamOutput& out) const {
  CRPGSpellBase::Save(out);
  StreamWrite<uint8_t>(out, kRecastVersion);
  SavePairs(out, m_recastSteps);
}

uint32_t CRPGSpellMemory::GetRecastStep(uint32_t spellId) const {
  const uint16_t slot = FindSpellSlot(spellId);
  if (slot == kNoSlot) return 0;
  const auto it = m_recastSteps.find(slot);
  return it == m_recastSteps.end() ? 0 : it->second;
}

void CRPGSpellMemory::SetRecastStep(uint32_t spellId, uint32_t step) {
  const uint16_t slot = FindSpellSlot(spellId);
  // Without the test, a spell in no slot would create an entry under 0xFFFF.
  if (slot != kNoSlot) m_recastSteps[slot] = step;
}

void CRPGSpellMemory::ResetRecastSteps() {
  for (auto& entry : m_recastSteps) entry.second = 0;
}

std::map<uint32_t, uint32_t> CRPGSpellMemory::GetSpellRecastSteps() const {
  std::map<uint32_t, uint32_t> steps;
  for (const auto& [slot, spell] : GetSpells()) {
    const auto it = m_recastSteps.find(slot);
    // emplace keeps the first entry of a key: if slots 2 and 5 hold the same spell, slot 2's step
    // stays, which agrees with GetRecastStep.
    steps.emplace(spell, it == m_recastSteps.end() ? 0 : it->second);
  }
  return steps;
}
