#pragma once
// Processor-specific function tables. A hot routine exists once per driver
// level; at start-up the application selects a level in every table, and
// callers always call through the table. Until then every table holds its
// generic routines. Levels naming instruction sets that 64-bit builds have no
// use for (3DNow!) hold the generic routines as well.

#include <array>
#include <cstdint>

#include "base/BaseCpuInfo.h"

class IBaseDriverTable {
 public:
  // Registers the table at the end of the process-wide list.
  IBaseDriverTable();
  virtual ~IBaseDriverTable();
  IBaseDriverTable(const IBaseDriverTable&) = delete;
  IBaseDriverTable& operator=(const IBaseDriverTable&) = delete;

  virtual void Select(uint32_t level) = 0;
};

template <class TRecord>
class CDriverTableTemplate : public IBaseDriverTable {
 public:
  // One record per level, in level order.
  explicit CDriverTableTemplate(const std::array<TRecord, 3>& records)
      : m_records(records), m_current(records[0]) {}

  // An unknown level leaves the table as it is.
  void Select(uint32_t level) override {
    if (level >= m_records.size()) return;
    m_current = m_records[level];
    m_level = level;
  }
  uint32_t GetLevel() const { return m_level; }
  const TRecord& Get() const { return m_current; }
  const TRecord* operator->() const { return &m_current; }

 private:
  std::array<TRecord, 3> m_records;
  uint32_t m_level = kDriverLevelGeneric;
  TRecord m_current;
};

// Engine base routines: the copy that fills vertex and index buffers.
struct SBaseDriverTable {
  // Copies exactly `count` bytes; the regions do not overlap.
  void (*copy)(void* destination, const void* source, uint32_t count);
};

// The copy routines of the levels. The SSE copy streams past the cache (for
// write-combined buffers) when both pointers are 16-byte aligned and falls
// back to the generic copy otherwise.
void BaseCopyGeneric(void* destination, const void* source, uint32_t count);
void BaseCopySse(void* destination, const void* source, uint32_t count);

extern CDriverTableTemplate<SBaseDriverTable> g_BaseDriverTable;

// Selects `level` in every registered table, in registration order, and in
// the skinning table.
void SelectDriverLevel(uint32_t level);
