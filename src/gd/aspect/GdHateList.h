#pragma once
// The entities one figure or building hates, each with a whole-number hate
// value above 0, ascending by value (equal values in the order they came),
// never more than 10 and at most one entry per entity.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gd/entity/GdEntityRef.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;

class CGdHateList {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr size_t kCapacity = 10;

  struct SEntry {
    uint32_t value = 0;
    SGdEntityRef entity;
    bool operator==(const SEntry&) const = default;
  };

  // The value replaces the entity's old one. Values between -1 and 1 change
  // nothing; -1 or less removes the entry. A full list takes a newcomer only
  // in place of its lowest entry, when the newcomer is higher.
  void SetHate(const SGdEntityRef& entity, float value);
  // Adds to an existing entry; deltas between -1 and 1 change nothing, and
  // an entry whose value falls to 0 goes.
  void AdjustHate(const SGdEntityRef& entity, float delta);
  // 0 when absent.
  uint32_t GetHate(const SGdEntityRef& entity) const;
  bool Contains(const SGdEntityRef& entity) const;
  void Remove(const SGdEntityRef& entity);
  void Clear() { m_entries.clear(); }
  const std::vector<SEntry>& GetEntries() const { return m_entries; }
  size_t GetCount() const { return m_entries.size(); }

  // u8 version 1, u32 count, per entry u32 value and the reference.
  void Save(CBaseStreamOutput& out) const;
  // Another version, more than 10 entries or more than the bytes left hold
  // throws std::runtime_error; the entries are inserted as read.
  void Load(CBaseStreamInput& in);
  // Per entry the value and the reference, no count.
  void WriteCrc(CBaseStreamOutput& out) const;
  void Dump(CBaseStreamTextOutput& out) const;

 private:
  // The stored value of a float: saturated at the top, 0 at or below 0.
  static uint32_t ToValue(float v);
  void Insert(uint32_t value, const SGdEntityRef& entity);
  std::vector<SEntry>::iterator Find(const SGdEntityRef& entity);

  std::vector<SEntry> m_entries;
};
