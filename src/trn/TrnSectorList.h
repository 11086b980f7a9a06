#pragma once
// A growing list of sector pointers (not owned): the leaves a collection
// found. Capacity doubles (from at least 1) when an append finds it full.

#include <cstddef>
#include <cstdint>
#include <memory>

class CTrnSector;

class CTrnSectorList {
 public:
  explicit CTrnSectorList(size_t capacity = 0);
  CTrnSectorList(const CTrnSectorList&) = delete;
  CTrnSectorList& operator=(const CTrnSectorList&) = delete;

  void Append(CTrnSector* sector);
  void Clear() { m_size = 0; }

  size_t Size() const { return m_size; }
  size_t Capacity() const { return m_capacity; }
  CTrnSector* operator[](size_t i) const { return m_items[i]; }
  CTrnSector* const* begin() const { return m_items.get(); }
  CTrnSector* const* end() const { return m_items.get() + m_size; }

 private:
  std::unique_ptr<CTrnSector*[]> m_items;
  size_t m_size = 0;
  size_t m_capacity = 0;
};
