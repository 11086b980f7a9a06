#pragma once
// The terrain's static description for drawing: the map size, how many cells
// use each of the 32 terrain textures, and the grid of top-level sectors
// (128 x 128 cells each; cells past the last full multiple of 128 get none).

#include <cstdint>
#include <memory>
#include <vector>

#include "trn/TrnSector.h"

class CTrnHeightField;

// The world's texture index (0-31) of every cell: rows of `width` bytes.
struct STrnTextureIndexMap {
  const uint8_t* indices = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t At(uint32_t x, uint32_t y) const { return indices[size_t(y) * width + x]; }
};

class CTrnData {
 public:
  static constexpr uint32_t kTextureCount = 32;
  static constexpr int32_t kSectorSize = 128;

  // Counts the textures and builds the whole sector tree. The height field
  // and the map stay the caller's and must outlive this object; the map must
  // be at least as large as the field.
  CTrnData(const CTrnHeightField& heights, const STrnTextureIndexMap& map);
  virtual ~CTrnData();
  CTrnData(const CTrnData&) = delete;
  CTrnData& operator=(const CTrnData&) = delete;

  void BuildGeometry(const CTrnCombinationTable& combinations);
  void RebuildGeometry(const STrnCellRect& rect, const CTrnCombinationTable& combinations);
  void ReloadHeights(const STrnCellRect& rect);
  void CollectVisible(const CGeoCamera& camera, std::vector<CTrnSector*>& list, float drawDistance);
  void CollectOverlapping(CTrnSectorList& list, const STrnCellRect& rect);

  uint32_t GetWidth() const { return m_width; }
  uint32_t GetHeight() const { return m_height; }
  const CTrnHeightField& GetHeightField() const { return m_heights; }
  const STrnTextureIndexMap& GetTextureMap() const { return m_map; }
  const uint32_t (&GetTextureCounts() const)[kTextureCount] { return m_textureCounts; }
  const std::vector<std::unique_ptr<CTrnSector>>& GetSectors() const { return m_sectors; }
  // Cells skipped by the count for an index above 31 (edited grids).
  uint32_t GetInvalidIndexCount() const { return m_invalidIndices; }

  // Sequence number of box computations (see CTrnSector::GetBoxStamp).
  uint64_t NextBoxStamp() { return ++m_boxStamps; }

 private:
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  const CTrnHeightField& m_heights;
  STrnTextureIndexMap m_map;
  std::vector<std::unique_ptr<CTrnSector>> m_sectors;
  uint32_t m_textureCounts[kTextureCount] = {};
  uint32_t m_invalidIndices = 0;
  uint64_t m_boxStamps = 0;
};
