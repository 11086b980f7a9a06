/*
 * Builds the table of texture triples once, reorders it in place by use, and finds triples by a
 * linear scan from the front. An index from Find therefore holds only until the next Sort.
 */
#include "trn/TrnCombinationTable.h"

#include <algorithm>
#include <iterator>

CTrnCombinationTable::CTrnCombinationTable() {
  uint32_t n = 0;
  for (uint32_t j = 0; j < kTextureCount; ++j) {
    for (uint32_t k = j + 1; k < kTextureCount; ++k) {
      for (uint32_t l = k + 1; l < kTextureCount; ++l) {
        STrnCombination& c = m_table[n++];
        c.textures[0] = static_cast<uint8_t>(j);
        c.textures[1] = static_cast<uint8_t>(k);
        c.textures[2] = static_cast<uint8_t>(l);
        c.mask = (1u << j) | (1u << k) | (1u << l);
        c.key = 0;
      }
    }
  }
}

void CTrnCombinationTable::Sort(const uint32_t (&textureCounts)[kTextureCount]) {
  for (STrnCombination& c : m_table) {
    const uint64_t sum = uint64_t(textureCounts[c.textures[0]]) + textureCounts[c.textures[1]] +
                         textureCounts[c.textures[2]];
    // A 4096 x 4096 map has at most 2^24 cells of a texture: the sum fits.
    c.key = static_cast<int32_t>(std::min<uint64_t>(sum, INT32_MAX));
  }
  std::stable_sort(std::begin(m_table), std::end(m_table),
                   [](const STrnCombination& a, const STrnCombination& b) { return a.key > b.key; });
}

uint32_t CTrnCombinationTable::Find(uint32_t mask) const {
  for (uint32_t i = 0; i < kCount; ++i) {
    // Extra bits in the entry are fine: before any Sort, a mask of textures 0 and 5 stops at (0,
    // 1, 5), index 3. An empty mask matches entry 0.
    if ((m_table[i].mask & mask) == mask) return i;
  }
  return 0;
}

void CTrnCombinationCounts::Clear() {
  std::fill_n(m_counts.get(), m_size, 0u);
  m_total = 0;
  m_lists = 0;
}

void CTrnCombinationCounts::Add(uint32_t combination, uint32_t triangles) {
  // An index past the end gets no slot but still enters both totals, so m_total can exceed the sum
  // of the counts.
  if (combination < m_size) m_counts[combination] += triangles;
  m_total += triangles;
  m_lists += 1;
}
