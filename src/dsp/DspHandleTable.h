#pragma once
// A table of fixed capacity whose entries are addressed by reusable integer
// handles, the lowest free index first. Device objects are handed out as such
// handles (-1: none), so that device-independent code never holds device
// pointers. The capacity never grows: a full table answers -1.

#include <cstdint>
#include <vector>

template <class T>
class CDspHandleTable {
 public:
  explicit CDspHandleTable(uint32_t capacity) : m_entries(capacity) {}

  // The new handle, or -1 when the table is full.
  int32_t Add(T payload) {
    if (m_count >= m_entries.size()) return -1;
    const uint32_t index = m_lowestFree;
    m_entries[index].payload = std::move(payload);
    m_entries[index].used = true;
    ++m_count;
    if (static_cast<int32_t>(index) > m_highest) m_highest = static_cast<int32_t>(index);
    // The next free index after it; stays put when the table is full.
    for (uint32_t i = index + 1; i < m_entries.size(); ++i) {
      if (!m_entries[i].used) {
        m_lowestFree = i;
        break;
      }
    }
    return static_cast<int32_t>(index);
  }

  // Ignored above the highest index in use and for free entries.
  void Remove(int32_t index) {
    if (index < 0 || index > m_highest || !m_entries[index].used) return;
    m_entries[index].used = false;
    m_entries[index].payload = T{};
    --m_count;
    if (index == m_highest) {
      int32_t h = index - 1;
      while (h >= 0 && !m_entries[h].used) --h;
      m_highest = h < 0 ? 0 : h;
    }
    if (static_cast<uint32_t>(index) < m_lowestFree) m_lowestFree = static_cast<uint32_t>(index);
  }

  // The payload of a used entry, or null.
  T* Get(int32_t index) {
    if (index < 0 || index > m_highest || !m_entries[index].used) return nullptr;
    return &m_entries[index].payload;
  }
  const T* Get(int32_t index) const { return const_cast<CDspHandleTable*>(this)->Get(index); }

  // Iteration from index 0; entries may be removed while iterating.
  T* First() {
    if (m_count == 0) return nullptr;
    m_cursor = -1;
    return Next();
  }
  T* Next() {
    for (int32_t i = m_cursor + 1; i <= m_highest && i < static_cast<int32_t>(m_entries.size()); ++i) {
      if (m_entries[i].used) {
        m_cursor = i;
        return &m_entries[i].payload;
      }
    }
    m_cursor = m_highest + 1;
    return nullptr;
  }
  // The index of the entry the iteration stands on.
  int32_t GetCursor() const { return m_cursor; }

  uint32_t GetCount() const { return m_count; }
  uint32_t GetCapacity() const { return static_cast<uint32_t>(m_entries.size()); }
  int32_t GetHighest() const { return m_highest; }

 private:
  struct SEntry {
    T payload{};
    bool used = false;
  };
  std::vector<SEntry> m_entries;
  uint32_t m_count = 0;
  int32_t m_highest = 0;
  uint32_t m_lowestFree = 0;
  int32_t m_cursor = -1;
};
