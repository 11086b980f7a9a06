/*
 * Keeps a small list of hated entities sorted by value, with the lowest at the front where SetHate
 * can evict it. Changes to a value erase the old entry and go through Insert again, which restores
 * the order. Save, the checksum and the dump all rely on WriteCrc for the entries.
 */
#include "gd/aspect/GdHateList.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/core/GdDump.h"

uint32_t CGdHateList::ToValue(float v) {
  // 2^32 itself does not fit either.
  if (v >= 4294967296.0f) return 0xFFFFFFFFu;
  // Fractions are cut, so 7.9 is stored as 7 and 0.5 as 0; NaN fails both tests and gives 0.
  if (v > 0.0f) return static_cast<uint32_t>(v);
  return 0;
}

std::vector<CGdHateList::SEntry>::iterator CGdHateList::Find(const SGdEntityRef& entity) {
  return std::find_if(m_entries.begin(), m_entries.end(), [&](const SEntry& e) { return e.entity == entity; });
}

void CGdHateList::Insert(uint32_t value, const SGdEntityRef& entity) {
  // upper_bound lands behind equal values, so a newcomer with 5 follows an older 5 and the older
  // one is evicted first.
  const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), value,
                                   [](uint32_t v, const SEntry& e) { return v < e.value; });
  m_entries.insert(at, {value, entity});
}

void CGdHateList::SetHate(const SGdEntityRef& entity, float value) {
  if (value > -1.0f && value < 1.0f) return;
  const uint32_t stored = ToValue(value);
  // The old entry goes before the new value is looked at, which is how a value of -1 or less
  // removes it and why a known entity never evicts another.
  if (const auto it = Find(entity); it != m_entries.end()) {
    m_entries.erase(it);
  } else if (m_entries.size() >= kCapacity &&
             static_cast<double>(value) > static_cast<double>(m_entries.front().value)) {
    m_entries.erase(m_entries.begin());
  }
  if (m_entries.size() < kCapacity && stored != 0) Insert(stored, entity);
}

void CGdHateList::AdjustHate(const SGdEntityRef& entity, float delta) {
  if ((delta > -1.0f && delta < 1.0f) || m_entries.empty()) return;
  const auto it = Find(entity);
  if (it == m_entries.end()) return;
  // Summed before the erase, which invalidates the iterator. An entry of 5 with delta -1.5 gives
  // 3.5 and is stored as 3; with -4.5 it gives 0.5, becomes 0 and is dropped.
  const float sum = static_cast<float>(it->value) + delta;
  m_entries.erase(it);
  if (const uint32_t stored = ToValue(sum); stored != 0) Insert(stored, entity);
}

uint32_t CGdHateList::GetHate(const SGdEntityRef& entity) const {
  for (const SEntry& e : m_entries) {
    if (e.entity == entity) return e.value;
  }
  return 0;
}

bool CGdHateList::Contains(const SGdEntityRef& entity) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [&](const SEntry& e) { return e.entity == entity; });
}

void CGdHateList::Remove(const SGdEntityRef& entity) {
  if (const auto it = Find(entity); it != m_entries.end()) m_entries.erase(it);
}

void CGdHateList::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_entries.size()));
  // The entries share the checksum's layout, so a change to WriteCrc also changes the savegame and
  // Load.
  WriteCrc(out);
}

void CGdHateList::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  // A list of another layout would be read as the rest of the entity.
  if (version != kVersion) {
    throw std::runtime_error("CGdHateList::Load: savegame: unhandled version! (Version: " + std::to_string(version) +
                             ")\n");
  }
  const uint32_t count = StreamRead<uint32_t>(in);
  if (count > kCapacity) {
    throw std::runtime_error("CGdHateList::Load: savegame: too many entries! (Count: " + std::to_string(count) + ")\n");
  }
  // An entry is four 32-bit numbers, 16 bytes; the 64-bit product is checked before any entry is
  // read.
  StreamCheckRemaining(in, uint64_t(count) * 16);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t value = StreamRead<uint32_t>(in);
    SGdEntityRef entity;
    entity.Read(in);
    Insert(value, entity);
  }
}

void CGdHateList::WriteCrc(CBaseStreamOutput& out) const {
  for (const SEntry& e : m_entries) {
    StreamWriteRun<uint32_t, uint32_t, uint32_t, uint32_t>(out, e.value, e.entity.category, e.entity.subCategory,
                                                           e.entity.id);
  }
}

void CGdHateList::Dump(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  WriteCrc(crc);
  out.Write("# CGdHateList #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  for (const SEntry& e : m_entries) {
    GdDumpLine(out, "Entity (Id, Category)", std::to_string(e.entity.id) + ", " + std::to_string(e.entity.category));
    GdDumpLine(out, "HateValue", e.value);
  }
  out.Write("# \\CGdHateList #\n");
}
