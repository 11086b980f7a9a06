#pragma once
// A grid of one byte per cell; cell (x, y) at index y × width + x. Stored as
// u32 width, u32 height and the bytes row by row.

#include <cstddef>
#include <cstdint>
#include <vector>

class CBaseStreamInput;
class CBaseStreamOutput;

class CGdByteGrid {
 public:
  CGdByteGrid() = default;
  CGdByteGrid(uint32_t width, uint32_t height, uint8_t fill = 0);

  uint32_t GetWidth() const { return m_width; }
  uint32_t GetHeight() const { return m_height; }
  bool Contains(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && static_cast<uint32_t>(x) < m_width && static_cast<uint32_t>(y) < m_height;
  }
  uint8_t Get(uint32_t x, uint32_t y) const { return m_cells[size_t(y) * m_width + x]; }
  void Set(uint32_t x, uint32_t y, uint8_t value) { m_cells[size_t(y) * m_width + x] = value; }
  uint8_t* GetData() { return m_cells.data(); }
  const uint8_t* GetData() const { return m_cells.data(); }

  // The record; also the checksum feed.
  void Save(CBaseStreamOutput& out) const;
  // Throws when the size does not fit the bytes left.
  void Load(CBaseStreamInput& in);

  bool operator==(const CGdByteGrid&) const = default;

 private:
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  std::vector<uint8_t> m_cells;
};
