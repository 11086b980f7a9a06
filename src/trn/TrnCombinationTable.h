#pragma once
// The terrain's texture combinations: every set of three distinct texture
// indices out of 32, ordered so that the most used textures come first. A
// triangle whose corners use one to three textures is drawn with the first
// combination that holds all of them, which keeps the number of distinct
// combinations (and so of batches) small. The display owns one; the sector
// atoms look their triangles up in it.
//
// `CTrnCombinationCounts` counts the triangles of every combination over the
// sectors drawn in one frame.

#include <cstdint>
#include <memory>

struct STrnCombination {
  uint8_t textures[3] = {};  // ascending
  uint32_t mask = 0;         // the three texture bits
  int32_t key = 0;           // sort key: cells using the three textures
};

class CTrnCombinationTable {
 public:
  static constexpr uint32_t kCount = 4960;  // 32 choose 3
  static constexpr uint32_t kTextureCount = 32;

  // Lexicographic order of (j, k, l), j < k < l, keys 0.
  CTrnCombinationTable();

  // Keys from the cells of each texture; stable, descending by key, so that
  // equal keys keep the lexicographic order on every machine.
  void Sort(const uint32_t (&textureCounts)[kTextureCount]);
  // Index of the first combination that holds every bit of the mask; 0 when
  // none does (more than three textures).
  uint32_t Find(uint32_t mask) const;
  const STrnCombination& Get(uint32_t index) const { return m_table[index]; }

 private:
  STrnCombination m_table[kCount];
};

class CTrnCombinationCounts {
 public:
  // Counts are not cleared here: the display clears them per frame.
  explicit CTrnCombinationCounts(uint32_t size) : m_size(size), m_counts(std::make_unique<uint32_t[]>(size)) {}

  void Clear();
  // One combination list of `triangles` triangles.
  void Add(uint32_t combination, uint32_t triangles);

  uint32_t GetSize() const { return m_size; }
  uint32_t GetCount(uint32_t combination) const { return m_counts[combination]; }
  uint32_t GetTotal() const { return m_total; }
  uint32_t GetListCount() const { return m_lists; }

 private:
  uint32_t m_size;
  std::unique_ptr<uint32_t[]> m_counts;
  uint32_t m_total = 0;
  uint32_t m_lists = 0;
};
