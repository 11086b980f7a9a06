/*
 * Stores sector pointers in an array that is replaced when it grows, so iterators taken before an
 * append that finds it full are no longer valid.
 */
#include "trn/TrnSectorList.h"

#include <algorithm>

CTrnSectorList::CTrnSectorList(size_t capacity) : m_items(capacity ? new CTrnSector*[capacity] : nullptr), m_capacity(capacity) {}

void CTrnSectorList::Append(CTrnSector* sector) {
  if (m_size == m_capacity) {
    const size_t capacity = std::max<size_t>(1, m_capacity * 2);
    std::unique_ptr<CTrnSector*[]> items(new CTrnSector*[capacity]);
    std::copy(m_items.get(), m_items.get() + m_size, items.get());
    m_items = std::move(items);
    m_capacity = capacity;
  }
  m_items[m_size++] = sector;
}
