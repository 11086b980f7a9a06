#pragma once
// A grid of one bit per cell, rows of (width + 31) / 32 words; cell (x, y) is
// bit x mod 32 of word y × words per row + x / 32. Stored as u32 width, u32
// height and the words row by row.

#include <cstddef>
#include <cstdint>
#include <vector>

class CBaseStreamInput;
class CBaseStreamOutput;

class CGdBitGrid {
 public:
  CGdBitGrid() = default;
  CGdBitGrid(uint32_t width, uint32_t height, bool fill = false);

  uint32_t GetWidth() const { return m_width; }
  uint32_t GetHeight() const { return m_height; }
  uint32_t GetWordsPerRow() const { return (m_width + 31) / 32; }
  bool Contains(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && static_cast<uint32_t>(x) < m_width && static_cast<uint32_t>(y) < m_height;
  }
  bool Get(uint32_t x, uint32_t y) const { return (Word(x, y) >> (x % 32) & 1u) != 0; }
  void Set(uint32_t x, uint32_t y, bool value) {
    uint32_t& w = Word(x, y);
    const uint32_t mask = 1u << (x % 32);
    w = value ? (w | mask) : (w & ~mask);
  }
  const std::vector<uint32_t>& GetWords() const { return m_words; }

  // The record; also the checksum feed.
  void Save(CBaseStreamOutput& out) const;
  // Throws when the size does not fit the bytes left.
  void Load(CBaseStreamInput& in);

  bool operator==(const CGdBitGrid&) const = default;

 private:
  uint32_t& Word(uint32_t x, uint32_t y) { return m_words[size_t(y) * GetWordsPerRow() + x / 32]; }
  uint32_t Word(uint32_t x, uint32_t y) const { return m_words[size_t(y) * GetWordsPerRow() + x / 32]; }

  uint32_t m_width = 0;
  uint32_t m_height = 0;
  std::vector<uint32_t> m_words;
};
